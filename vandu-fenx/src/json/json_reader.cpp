/*
 * Implements a pull JSON reader that parses straight from a string_view with one byte cursor,
 * pos_, plus a stack, containers_, holding one "no element yet" flag per open array or object.
 * Callers drive it: peek, then read_* for scalars, or begin_array/begin_object followed by
 * next_element, or next_key with expect_colon. read_value_at walks a whole value with the same
 * calls, either building it or only checking it. Strings take a fast copy when they hold no escape
 * and otherwise decode escapes straight into the output. Numbers are sorted into unsigned,
 * negative integer or floating kinds. Every error goes through error_at, which turns a byte count
 * into a line and column.
 */
#include "json/json_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

#include "json/string_scan.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

using json_scan::kStringBlock;
using json_scan::stop_from;
using json_scan::Stops;
using json_scan::string_stop_from;

// JSON allows only these four white-space bytes between tokens.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where a string whose bytes begin at text[start] (and hold no quote
// before `from`) can end at the latest: at the first quote that no
// backslash escapes (one after an even number of
// backslashes, which escape one another in pairs; the hex digits of \u
// escapes are plain bytes), at the first control character, or at the end
// of the text.
size_t unescaped_end(std::string_view text, size_t start, size_t from) {
  // Each pass jumps to the next stop byte. Example: with two backslashes before a quote, the quote
  // ends the string; with one, the quote is escaped and scanning resumes after it.
  for (size_t i = from;; ++i) {
    i = stop_from<Stops::string_end>(text, i);
    if (i >= text.size() || text[i] != '"') return i;
    size_t backslashes = 0;
    while (i - backslashes > start && text[i - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return i;
  }
}

// Returns -1 for any byte that is not a hex digit, which read_hex4 reports as an invalid escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes `cp` as UTF-8 at `out`; returns the bytes written (1 to 4).
size_t put_utf8(char* out, uint32_t cp) {
  // Each range picks one of UTF-8's 1- to 4-byte forms. For example, U+00E9 becomes 0xC3 0xA9, and
  // a combined surrogate pair such as U+1F600 takes four bytes.
  auto byte = [](uint32_t v) { return static_cast<char>(v); };
  if (cp < 0x80) {
    out[0] = byte(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = byte(0xC0 | (cp >> 6));
    out[1] = byte(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = byte(0xE0 | (cp >> 12));
    out[1] = byte(0x80 | ((cp >> 6) & 0x3F));
    out[2] = byte(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = byte(0xF0 | (cp >> 18));
  out[1] = byte(0x80 | ((cp >> 12) & 0x3F));
  out[2] = byte(0x80 | ((cp >> 6) & 0x3F));
  out[3] = byte(0x80 | (cp & 0x3F));
  return 4;
}

// What each one-letter escape stands for; 0 where the letter is no escape
// (`u` is read on its own).
constexpr auto kEscapedBytes = [] {
  constexpr std::pair<char, char> kEscapes[] = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'b', '\b'},
                                                {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'}};
  // The table starts zero-filled, so every byte not listed maps to 0, which parse_escaped_string
  // treats as an invalid escape.
  std::array<char, 256> table{};
  for (const auto& [letter, plain] : kEscapes) table[static_cast<unsigned char>(letter)] = plain;
  return table;
}();

// A decimal that from_chars could not hold: does its magnitude overflow (as
// opposed to underflowing towards zero)? Decided by the decimal exponent of
// its first non-zero digit; `text` is a syntactically valid JSON number.
bool overflows(std::string_view text) {
  // It is only called after from_chars reported out of range, so the sign of the leading digit's
  // power of ten decides the answer.
  size_t i = text.front() == '-' ? 1 : 0;
  long long lead = 0;  // exponent of the first non-zero digit, before the 'e' part
  bool found = false;
  bool after_point = false;
  long long fraction_position = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      after_point = true;
      continue;
    }
    if (after_point) ++fraction_position;
    if (!found && text[i] != '0') {
      found = true;
      // Example: 0.0012 gives lead -3, and 12300 gives lead 4. Each integer digit after the first
      // non-zero one raises lead by one.
      lead = after_point ? -fraction_position : 0;
    } else if (found && !after_point) {
      ++lead;
    }
  }
  // All digits are zero, so the value is zero and cannot overflow.
  if (!found) return false;
  // Saturate: anything beyond this is out of every float range anyway.
  constexpr long long kExponentCap = 1000000;
  long long exponent = 0;
  bool negative_exponent = false;
  if (i < text.size()) {
    ++i;
    if (text[i] == '+' || text[i] == '-') negative_exponent = text[i++] == '-';
    for (; i < text.size(); ++i) {
      // Digits past the cap are still stepped over but no longer added, so the long long cannot
      // overflow.
      if (exponent < kExponentCap) exponent = exponent * 10 + (text[i] - '0');
    }
  }
  // Example: 1e400 gives 0 + 400 > 0 (overflow), while 0.001e-400 gives -3 - 400 < 0 (underflow).
  return lead + (negative_exponent ? -exponent : exponent) > 0;
}

std::string quoted_for_message(std::string_view text) {
  std::string out;
  // Re-escapes the decoded text, so messages show the string as a JSON literal.
  append_json_string(out, text);
  return out;
}

std::string variant_list(std::span<const std::string_view> names) {
  if (names.empty()) return "there are no variants";
  // Example: two names give "expected `a` or `b`", and three give "expected one of `a`, `b`, `c`".
  std::string out = names.size() <= 2 ? "expected " : "expected one of ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += names.size() == 2 ? " or " : ", ";
    out += "`";
    out += names[i];
    out += "`";
  }
  return out;
}

constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kExpectedValue = "expected value";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kInvalidEscape = "invalid escape";
constexpr std::string_view kInvalidCodePoint = "invalid unicode code point";

}  // namespace

namespace json_detail {

std::string struct_name(std::string_view name) { return "struct " + std::string(name); }

std::string struct_with_elements(std::string_view name, size_t fields) {
  // Example: ("Rule", 3) gives "struct Rule with 3 elements", and a count of 1 uses the singular.
  return struct_name(name) + " with " + std::to_string(fields) + (fields == 1 ? " element" : " elements");
}

std::string duplicate_field(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }
std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string invalid_length(size_t present, std::string_view expected) {
  return "invalid length " + std::to_string(present) + ", expected " + std::string(expected);
}

}  // namespace json_detail

// ---- positions and errors ----

Error JsonReader::error_at(size_t consumed, std::string_view message) const {
  // Clamped so that peek_error at the very end never counts past the text.
  if (consumed > text_.size()) consumed = text_.size();
  size_t line = 1;
  size_t line_start = 0;
  // Lines are counted by scanning from the start each time, so building an error costs time linear
  // in the offset.
  for (size_t i = 0; i < consumed; ++i) {
    if (text_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  // The column is the number of bytes consumed on the current line. In "[1,x" with the cursor on
  // x, error reports column 3 and peek_error reports column 4.
  return make_error(std::string(message) + " at line " + std::to_string(line) + " column " +
                    std::to_string(consumed - line_start));
}

Error JsonReader::error(std::string_view message) const { return error_at(pos_, message); }

// Adds one, so the culprit byte at pos_ counts as consumed and the column points at it.
Error JsonReader::peek_error(std::string_view message) const { return error_at(pos_ + 1, message); }

Error JsonReader::eof_value() const { return error(kEofValue); }

void JsonReader::skip_space() {
  while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
}

// Skips white space as a side effect, so afterwards pos_ sits on the byte returned.
std::optional<char> JsonReader::peek() {
  skip_space();
  if (pos_ >= text_.size()) return std::nullopt;
  return text_[pos_];
}

Status JsonReader::finish() {
  skip_space();
  if (pos_ < text_.size()) return peek_error("trailing characters");
  return {};
}

// ---- lexical pieces ----

Status JsonReader::parse_literal(std::string_view word) {
  // Compares one byte at a time, so "nulx" is blamed on x, while "nul" at the end of the text is
  // an EOF error.
  for (char expected : word) {
    if (pos_ >= text_.size()) return eof_value();
    if (text_[pos_] != expected) return peek_error("expected ident");
    ++pos_;
  }
  return {};
}

// At the opening quote.
Status JsonReader::parse_string(std::string& out) {
  // Steps over the opening quote. string_stop_from returns the first byte the fast path cannot
  // copy as it is.
  ++pos_;
  const size_t stop = string_stop_from(text_, pos_);
  // The string holds no escape or control byte only when its first stop is a closing quote.
  if (stop < text_.size() && text_[stop] == '"') {
    // Keys and most values hold no escape: one check and one copy.
    const std::string_view run = text_.substr(pos_, stop - pos_);
    pos_ = stop;
    // Skipped when the ValidUtf8 constructor has vouched for the whole text.
    if (!valid_utf8_ && !is_valid_utf8(run)) return error(kInvalidCodePoint);
    out.assign(run);
    // Consumes the closing quote, leaving pos_ just after the string.
    ++pos_;
    return {};
  }
  // A backslash, a control byte or the end of the text hands off, with the plain prefix up to
  // first_stop already known.
  return parse_escaped_string(out, stop);
}

// The string's bytes are written straight into `out`, sized once: decoding
// never lengthens a text, and the string cannot go on past the first quote
// or control character that no backslash escapes, so the bytes up to there
// (and the block after them that a whole-block copy may write) are room
// enough. Only that stretch of the text is read, so no write can pass it.
Status JsonReader::parse_escaped_string(std::string& out, size_t first_stop) {
  const size_t start = pos_;
  // The view ends one byte past the latest possible end of the string, so every read below stays
  // inside the string.
  const std::string_view text =
      text_.substr(0, std::min(unescaped_end(text_, start, first_stop) + 1, text_.size()));
  // out is not resized again until the closing quote, so base stays valid for the whole loop.
  out.resize(text.size() - start + kStringBlock);
  char* const base = out.data();
  // Copies the escape-free prefix that parse_string found, for example the "ab" in ab\n.
  std::memcpy(base, text.data() + start, first_stop - start);
  size_t written = first_stop - start;
  size_t i = first_stop;
  // Runs end at ASCII bytes, so a valid text never splits a character at a
  // run's end (and holds no invalid run).
  if (!valid_utf8_ && !is_valid_utf8(text.substr(start, first_stop - start))) {
    pos_ = i;
    return error(kInvalidCodePoint);
  }
  // fail places the error after `at` bytes. fail_on also counts the byte at `at`, blaming that
  // byte itself.
  auto fail = [&](size_t at, std::string_view message) {
    pos_ = at;
    return error(message);
  };
  auto fail_on = [&](size_t at, std::string_view message) {
    pos_ = at;
    return peek_error(message);
  };
  // Four hex digits from text[i]; false after the first that is not one.
  auto read_hex4 = [&](uint32_t& value) -> Status {
    value = 0;
    for (int k = 0; k < 4; ++k) {
      if (i >= text.size()) return fail(i, kEofString);
      const int h = hex_value(text[i++]);
      if (h < 0) return fail(i, kInvalidEscape);
      value = value * 16 + static_cast<uint32_t>(h);
    }
    return {};
  };
  while (true) {
    if (i >= text.size()) return fail(i, kEofString);
    const char c = text[i];
    // A quote reached here is unescaped, because escaped quotes are consumed together with their
    // backslash below.
    if (c == '"') {
      // Trims the spare room down to the decoded length.
      out.resize(written);
      pos_ = i + 1;
      return {};
    }
    // Any other stop byte is a raw control character, which JSON forbids inside strings.
    if (c != '\\') return fail_on(i, "control character (\\u0000-\\u001F) found while parsing a string");
    ++i;
    if (i >= text.size()) return fail(i, kEofString);
    const char escape = text[i++];
    if (escape != 'u') {
      const char plain = kEscapedBytes[static_cast<unsigned char>(escape)];
      if (plain == 0) return fail(i, kInvalidEscape);
      // Each one-letter escape decodes to a single byte, so two input bytes become one output
      // byte.
      base[written++] = plain;
    } else {
      uint32_t unit = 0;
      if (Status s = read_hex4(unit); !s) return s;
      if (unit >= 0xDC00 && unit <= 0xDFFF) return fail(i, "lone leading surrogate in hex escape");
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (i >= text.size()) return fail(i, kEofString);
        if (text[i] != '\\') return fail_on(i, "lone leading surrogate in hex escape");
        ++i;
        if (i >= text.size()) return fail(i, kEofString);
        if (text[i] != 'u') return fail_on(i, "unexpected end of hex escape");
        ++i;
        uint32_t low = 0;
        if (Status s = read_hex4(low); !s) return s;
        if (low < 0xDC00 || low > 0xDFFF) return fail(i, "lone leading surrogate in hex escape");
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      }
      // Output never outgrows input: six escape bytes give at most three output bytes, and a
      // twelve-byte pair gives four.
      written += put_utf8(base + written, unit);
    }
    // This call also copies the following run of plain bytes to base + written, since written then
    // grows by run with no copy here.
    const size_t run = stop_from<Stops::run_end>(text, i, base + written) - i;
    // When a run is invalid UTF-8, the error is placed at the run's end.
    if (!valid_utf8_ && !is_valid_utf8(text.substr(i, run))) return fail(i + run, kInvalidCodePoint);
    i += run;
    written += run;
  }
}

// At '-' or a digit.
Status JsonReader::parse_number(Number& out) {
  const size_t start = pos_;
  auto at_digit = [this] { return pos_ < text_.size() && is_digit(text_[pos_]); };
  auto need_digit = [&]() -> Status {
    if (pos_ >= text_.size()) return eof_value();
    if (!is_digit(text_[pos_])) return peek_error(kInvalidNumber);
    return {};
  };
  // The grammar is an optional minus, then 0 alone or a run of digits starting with a non-zero
  // one, then an optional fraction and an optional exponent, each needing at least one digit.
  const bool negative = text_[pos_] == '-';
  if (negative) ++pos_;
  if (Status s = need_digit(); !s) return s;
  if (text_[pos_] == '0') {
    ++pos_;
    // A leading zero followed by a digit, as in 01, is rejected at the second digit.
    if (at_digit()) return peek_error(kInvalidNumber);
  } else {
    while (at_digit()) ++pos_;
  }
  bool integer = true;
  if (pos_ < text_.size() && text_[pos_] == '.') {
    integer = false;
    ++pos_;
    if (Status s = need_digit(); !s) return s;
    while (at_digit()) ++pos_;
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    integer = false;
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (Status s = need_digit(); !s) return s;
    while (at_digit()) ++pos_;
  }
  // out.text is a view into text_, so it is valid only as long as the text is.
  out.text = text_.substr(start, pos_ - start);
  const char* first = out.text.data();
  const char* last = first + out.text.size();
  // Integers try the exact types first. One too large for them, such as 18446744073709551616,
  // falls through to floating.
  if (integer) {
    if (!negative) {
      auto [p, ec] = std::from_chars(first, last, out.u);
      if (ec == std::errc() && p == last) {
        out.kind = Number::Kind::unsigned_integer;
        return {};
      }
    } else {
      auto [p, ec] = std::from_chars(first, last, out.i);
      // "-0" keeps its sign as a floating value below.
      if (ec == std::errc() && p == last && out.i != 0) {
        out.kind = Number::Kind::negative_integer;
        return {};
      }
    }
  }
  out.kind = Number::Kind::floating;
  auto [p, ec] = std::from_chars(first, last, out.d);
  if (ec == std::errc::result_out_of_range) {
    if (overflows(out.text)) return error("number out of range");
    // Underflow becomes a zero that keeps the sign; for example, -1e-400 gives -0.0.
    out.d = negative ? -0.0 : 0.0;
  } else if (ec != std::errc() || p != last) {
    return error(kInvalidNumber);
  }
  return {};
}

std::string JsonReader::describe(const Number& n) {
  switch (n.kind) {
    case Number::Kind::unsigned_integer:
    case Number::Kind::negative_integer:
      // Integers are echoed exactly as written, while floats are shown after reformatting by
      // format_json_f64.
      return "integer `" + std::string(n.text) + "`";
    case Number::Kind::floating:
      break;
  }
  return "floating point `" + format_json_f64(n.d) + "`";
}

// Reads the next value far enough to name it in a type error.
Result<std::string> JsonReader::describe_next() {
  // Scalars are consumed to name them. Arrays and objects are named from their first byte only and
  // left unread.
  const std::optional<char> c = peek();
  if (!c) return eof_value();
  switch (*c) {
    case 'n':
      if (Status s = parse_literal("null"); !s) return std::move(s).take_error();
      return std::string("null");
    case 't':
      if (Status s = parse_literal("true"); !s) return std::move(s).take_error();
      return std::string("boolean `true`");
    case 'f':
      if (Status s = parse_literal("false"); !s) return std::move(s).take_error();
      return std::string("boolean `false`");
    case '"': {
      std::string text;
      if (Status s = parse_string(text); !s) return std::move(s).take_error();
      return "string " + quoted_for_message(text);
    }
    case '[':
      return std::string("sequence");
    case '{':
      return std::string("map");
    default:
      break;
  }
  if (*c == '-' || is_digit(*c)) {
    Number n;
    if (Status s = parse_number(n); !s) return std::move(s).take_error();
    return describe(n);
  }
  return peek_error(kExpectedValue);
}

Error JsonReader::invalid_type(std::string_view expected) {
  Result<std::string> found = describe_next();
  if (!found) return std::move(found).take_error();
  const std::string message = "invalid type: " + *found + ", expected " + std::string(expected);
  // Containers are not read: point at their opening bracket.
  if (*found == "sequence" || *found == "map") return peek_error(message);
  // For a scalar, the position lands just after the value that was read to describe it.
  return error(message);
}

// ---- scalars ----

Status JsonReader::read_string(std::string& out, std::string_view expected) {
  if (peek() != '"') return invalid_type(expected);
  return parse_string(out);
}

Status JsonReader::read_bool(bool& out) {
  const std::optional<char> c = peek();
  // Only the first byte chooses the literal; parse_literal then checks the rest.
  if (c == 't') {
    out = true;
    return parse_literal("true");
  }
  if (c == 'f') {
    out = false;
    return parse_literal("false");
  }
  return invalid_type("a boolean");
}

Status JsonReader::read_f32(float& out) {
  const std::optional<char> c = peek();
  if (!c || !(*c == '-' || is_digit(*c))) return invalid_type("f32");
  Number n;
  if (Status s = parse_number(n); !s) return s;
  // Straight from the decimal text: one rounding, to the nearest float.
  const char* first = n.text.data();
  const char* last = first + n.text.size();
  auto [p, ec] = std::from_chars(first, last, out);
  // Values beyond float range but within double range, such as 1e39, saturate to infinity or to a
  // signed zero. parse_number has already rejected anything beyond double range.
  if (ec == std::errc::result_out_of_range) {
    const bool negative = n.text.front() == '-';
    const float magnitude = overflows(n.text) ? std::numeric_limits<float>::infinity() : 0.0f;
    out = negative ? -magnitude : magnitude;
  } else if (ec != std::errc() || p != last) {
    // Any other parse failure falls back to narrowing the double that parse_number produced.
    out = static_cast<float>(n.d);
  }
  return {};
}

Status JsonReader::read_f64(double& out) {
  const std::optional<char> c = peek();
  if (!c || !(*c == '-' || is_digit(*c))) return invalid_type("f64");
  Number n;
  if (Status s = parse_number(n); !s) return s;
  switch (n.kind) {
    case Number::Kind::unsigned_integer:
      // Integers above 2^53 round to the nearest double.
      out = static_cast<double>(n.u);
      break;
    case Number::Kind::negative_integer:
      out = static_cast<double>(n.i);
      break;
    case Number::Kind::floating:
      out = n.d;
      break;
  }
  return {};
}

Status JsonReader::read_u64(uint64_t& out, std::string_view expected) {
  const std::optional<char> c = peek();
  if (!c || !(*c == '-' || is_digit(*c))) return invalid_type(expected);
  Number n;
  if (Status s = parse_number(n); !s) return s;
  // An integer beyond u64, which parse_number classed as floating, is reported as an invalid type
  // below.
  if (n.kind == Number::Kind::negative_integer) {
    return error("invalid value: " + describe(n) + ", expected " + std::string(expected));
  }
  if (n.kind == Number::Kind::floating) {
    return error("invalid type: " + describe(n) + ", expected " + std::string(expected));
  }
  out = n.u;
  return {};
}

Status JsonReader::read_u32(uint32_t& out) {
  constexpr std::string_view kExpected = "u32";
  uint64_t wide = 0;
  if (Status s = read_u64(wide, kExpected); !s) return s;
  // Example: 4294967296 passes read_u64 but is over the u32 limit, so it is rejected with its
  // value.
  if (wide > std::numeric_limits<uint32_t>::max()) {
    return error("invalid value: integer `" + std::to_string(wide) + "`, expected " + std::string(kExpected));
  }
  out = static_cast<uint32_t>(wide);
  return {};
}

Status JsonReader::read_i64(int64_t& out) {
  constexpr std::string_view kExpected = "i64";
  const std::optional<char> c = peek();
  if (!c || !(*c == '-' || is_digit(*c))) return invalid_type(kExpected);
  Number n;
  if (Status s = parse_number(n); !s) return s;
  if (n.kind == Number::Kind::floating) {
    return error("invalid type: " + describe(n) + ", expected " + std::string(kExpected));
  }
  if (n.kind == Number::Kind::unsigned_integer) {
    // Positive integers above 9223372036854775807 fit u64 but not i64.
    if (n.u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return error("invalid value: " + describe(n) + ", expected " + std::string(kExpected));
    }
    out = static_cast<int64_t>(n.u);
  } else {
    out = n.i;
  }
  return {};
}

// Looks only at the first byte and consumes nothing but white space.
bool JsonReader::next_is_null() { return peek() == 'n'; }

Status JsonReader::read_null() {
  if (peek() != 'n') return invalid_type("null");
  return parse_literal("null");
}

// ---- containers ----

Status JsonReader::enter_container() {
  // With kJsonMaxDepth containers open, the next bracket fails before pos_ moves, so the error
  // blames that bracket.
  if (containers_.size() >= kJsonMaxDepth) return peek_error("recursion limit exceeded");
  ++pos_;
  // true marks the new container as having no element yet, so the first next_element or next_key
  // call skips the comma check.
  containers_.push_back(true);
  return {};
}

Status JsonReader::begin_array(std::string_view expected) {
  if (peek() != '[') return invalid_type(expected);
  return enter_container();
}

Status JsonReader::begin_object(std::string_view expected) {
  if (peek() != '{') return invalid_type(expected);
  return enter_container();
}

Result<bool> JsonReader::next_element() {
  const std::optional<char> c = peek();
  // The flag is read and cleared before any early return, so every later call in this container
  // demands a comma.
  const bool first = containers_.back();
  containers_.back() = false;
  if (!c) return error(kEofList);
  if (*c == ']') {
    ++pos_;
    leave_container();
    return false;
  }
  // The first element needs no comma; a stray leading comma is caught as the value's own syntax
  // error.
  if (first) return true;
  if (*c != ',') return peek_error("expected `,` or `]`");
  ++pos_;
  const std::optional<char> next = peek();
  if (!next) return eof_value();
  // Example: [1,] reports "trailing comma" at the closing bracket.
  if (*next == ']') return peek_error("trailing comma");
  return true;
}

Result<bool> JsonReader::next_key(std::string& key) {
  std::optional<char> c = peek();
  const bool first = containers_.back();
  containers_.back() = false;
  if (!c) return error(kEofObject);
  if (*c == '}') {
    ++pos_;
    leave_container();
    return false;
  }
  if (!first) {
    if (*c != ',') return peek_error("expected `,` or `}`");
    ++pos_;
    c = peek();
    if (!c) return eof_value();
    if (*c == '}') return peek_error("trailing comma");
  }
  // Keys must be strings and are decoded like any other string, escapes included.
  if (*c != '"') return peek_error("key must be a string");
  if (Status s = parse_string(key); !s) return std::move(s).take_error();
  return true;
}

Status JsonReader::expect_colon() {
  const std::optional<char> c = peek();
  if (!c) return error(kEofObject);
  if (*c != ':') return peek_error("expected `:`");
  ++pos_;
  return {};
}

// ---- whole values ----

// Reads one value into `out`, or only checks it when `out` is null.
Status JsonReader::read_value_at(JsonValue* out) {
  // A null out walks the same grammar, so skip_value reports the same errors and depth limit as
  // read_value.
  const std::optional<char> c = peek();
  if (!c) return eof_value();
  switch (*c) {
    case 'n':
      if (out) *out = JsonValue();
      return parse_literal("null");
    case 't':
      if (out) *out = JsonValue(true);
      return parse_literal("true");
    case 'f':
      if (out) *out = JsonValue(false);
      return parse_literal("false");
    case '"': {
      std::string text;
      if (Status s = parse_string(text); !s) return s;
      if (out) *out = JsonValue(std::move(text));
      return {};
    }
    case '[': {
      if (Status s = enter_container(); !s) return s;
      if (out) *out = JsonValue::array();
      while (true) {
        Result<bool> more = next_element();
        if (!more) return std::move(more).take_error();
        if (!*more) return {};
        if (!out) {
          // Recurses with null, so a skipped element builds nothing.
          if (Status s = read_value_at(nullptr); !s) return s;
          continue;
        }
        JsonValue item;
        if (Status s = read_value_at(&item); !s) return s;
        out->push_back(std::move(item));
      }
    }
    case '{': {
      if (Status s = enter_container(); !s) return s;
      if (out) *out = JsonValue::object();
      // The key string is reused across members; each next_key call overwrites it.
      std::string key;
      while (true) {
        Result<bool> more = next_key(key);
        if (!more) return std::move(more).take_error();
        if (!*more) return {};
        if (Status s = expect_colon(); !s) return s;
        if (!out) {
          if (Status s = read_value_at(nullptr); !s) return s;
          continue;
        }
        JsonValue value;
        if (Status s = read_value_at(&value); !s) return s;
        out->set(key, std::move(value));
      }
    }
    default:
      break;
  }
  if (*c == '-' || is_digit(*c)) {
    Number n;
    if (Status s = parse_number(n); !s) return s;
    if (!out) return {};
    switch (n.kind) {
      case Number::Kind::unsigned_integer:
        *out = JsonValue(n.u);
        break;
      case Number::Kind::negative_integer:
        *out = JsonValue(n.i);
        break;
      case Number::Kind::floating:
        *out = JsonValue(n.d);
        break;
    }
    return {};
  }
  return peek_error(kExpectedValue);
}

Status JsonReader::read_value(JsonValue& out) { return read_value_at(&out); }

Status JsonReader::skip_value() { return read_value_at(nullptr); }

Status JsonReader::read_variant(std::span<const std::string_view> names, size_t& index) {
  auto find = [&](const std::string& name) -> Status {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) {
        index = i;
        return {};
      }
    }
    return error("unknown variant `" + name + "`, " + variant_list(names));
  };
  const std::optional<char> c = peek();
  if (!c) return eof_value();
  std::string name;
  if (*c == '"') {
    if (Status s = parse_string(name); !s) return s;
    // Plain string form: the value is the variant's name alone.
    return find(name);
  }
  if (*c != '{') return peek_error(kExpectedValue);
  if (Status s = enter_container(); !s) return s;
  const std::optional<char> k = peek();
  if (!k) return eof_value();
  // An empty object names no variant.
  if (*k == '}') return peek_error(kExpectedValue);
  if (*k != '"') return invalid_type("variant identifier");
  if (Status s = parse_string(name); !s) return s;
  // The name is checked before the colon, so an unknown variant is reported even when the rest is
  // malformed.
  if (Status s = find(name); !s) return s;
  if (Status s = expect_colon(); !s) return s;
  // A unit variant carries no content.
  if (!next_is_null()) return invalid_type("unit");
  if (Status s = parse_literal("null"); !s) return s;
  const std::optional<char> end = peek();
  if (!end) return error(kEofObject);
  // The object must hold exactly one member; a comma after null is reported as "expected value".
  if (*end != '}') return peek_error(kExpectedValue);
  ++pos_;
  leave_container();
  return {};
}

}  // namespace fenx
