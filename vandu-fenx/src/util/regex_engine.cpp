#include "util/regex_engine.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "util/regex_profile.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fenx {

namespace {

constexpr uint32_t kCompileFlags =
    PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;
// The same pattern over bytes, for all-ASCII subjects only.
constexpr uint32_t kAsciiCompileFlags = PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;

// Bounds of one search. They are generous for any realistic text (the
// detectors' patterns run in a few steps per byte) and cut off the
// catastrophic backtracking a hostile text can force on a backtracking engine.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 100'000;
constexpr uint32_t kHeapLimitKib = 64 * 1024;
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 4 * 1024 * 1024;
constexpr size_t kInitialPairs = 16;

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view prefix : prefixes) {
    if (text.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Skips a \Q...\E literal run that begins at p[i] == '\\'; returns the index of
// the last character of the run.
size_t skip_quoted(std::string_view p, size_t i) {
  size_t end = p.find("\\E", i + 2);
  return end == std::string_view::npos ? p.size() - 1 : end + 1;
}

// The end of a character class that opens at p[i] == '['.
size_t skip_class(std::string_view p, size_t i) {
  size_t j = i + 1;
  if (j < p.size() && p[j] == '^') ++j;
  if (j < p.size() && p[j] == ']') ++j;  // a leading ']' is a literal
  while (j < p.size() && p[j] != ']') {
    if (p[j] == '\\' && j + 1 < p.size()) {
      j = p[j + 1] == 'Q' ? skip_quoted(p, j) + 1 : j + 2;
      continue;
    }
    if (p[j] == '[' && j + 1 < p.size() && (p[j + 1] == ':' || p[j + 1] == '.' || p[j + 1] == '=')) {
      size_t close = p.find(std::string{p[j + 1], ']'}, j + 2);
      j = close == std::string_view::npos ? p.size() : close + 2;
      continue;
    }
    ++j;
  }
  return j;
}

// What a "(?" group opener introduces, judged from the text after "(?".
const char* group_construct_problem(std::string_view rest) {
  if (starts_with_any(rest, {"=", "!", "*", "<=", "<!", "<*"})) return "look-around is not supported";
  if (starts_with_any(rest, {"P="})) return "back-references are not supported";
  if (starts_with_any(rest, {"P>", "&", "R", "+"}) || (!rest.empty() && is_digit(rest[0])) ||
      (rest.size() > 1 && rest[0] == '-' && is_digit(rest[1]))) {
    return "recursion and subroutine calls are not supported";
  }
  if (starts_with_any(rest, {"("})) return "conditional groups are not supported";
  if (starts_with_any(rest, {"C"})) return "callouts are not supported";
  return nullptr;
}

// Checks a pattern written by a user for constructs outside regular
// expressions and for its nesting depth (groups and classes). Returns an
// error text, or an empty text when the pattern may be compiled.
std::string user_pattern_problem(std::string_view p, uint32_t max_nesting) {
  auto too_deep = [&](uint32_t depth) { return max_nesting != 0 && depth > max_nesting; };
  const std::string nesting_error = "pattern nested deeper than " + std::to_string(max_nesting) + " levels";
  uint32_t depth = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (c == '\\') {
      if (i + 1 >= p.size()) break;  // the engine reports the dangling escape
      char e = p[i + 1];
      if (e == 'Q') {
        i = skip_quoted(p, i);
        continue;
      }
      if ((e >= '1' && e <= '9') || e == 'g' || e == 'k') return "back-references are not supported";
      ++i;
      continue;
    }
    if (c == '[') {
      if (too_deep(depth + 1)) return nesting_error;
      i = skip_class(p, i);
      continue;
    }
    if (c == ')') {
      if (depth > 0) --depth;
      continue;
    }
    if (c != '(') continue;
    if (too_deep(++depth)) return nesting_error;
    std::string_view rest = p.substr(i + 1);
    if (!rest.empty() && rest[0] == '*') return "(*VERB) constructs are not supported";
    if (rest.empty() || rest[0] != '?') continue;
    rest.remove_prefix(1);
    if (const char* problem = group_construct_problem(rest)) return problem;
    if (!rest.empty() && rest[0] == '#') {  // a comment runs to the next ')'
      size_t close = p.find(')', i);
      if (close == std::string_view::npos) break;
      --depth;
      i = close;
    }
  }
  return {};
}

std::string engine_message(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  return n < 0 ? "unknown regular-expression error " + std::to_string(code)
               : std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

// Per-thread matching state: the compiled patterns are shared, the scratch
// they match into is not.
class Scratch {
 public:
  Scratch() {
    context_ = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context_, kMatchLimit);
    pcre2_set_depth_limit(context_, kDepthLimit);
    pcre2_set_heap_limit(context_, kHeapLimitKib);
    jit_stack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    if (jit_stack_ != nullptr) pcre2_jit_stack_assign(context_, nullptr, jit_stack_);
  }
  ~Scratch() {
    pcre2_match_data_free(data_);
    pcre2_jit_stack_free(jit_stack_);
    pcre2_match_context_free(context_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  pcre2_match_context* context() { return context_; }
  pcre2_match_data* data(size_t pairs) {
    if (data_ == nullptr || pairs > pairs_) {
      pcre2_match_data_free(data_);
      pairs_ = std::max(pairs, kInitialPairs);
      data_ = pcre2_match_data_create(static_cast<uint32_t>(pairs_), nullptr);
    }
    return data_;
  }

 private:
  pcre2_match_context* context_ = nullptr;
  pcre2_jit_stack* jit_stack_ = nullptr;
  pcre2_match_data* data_ = nullptr;
  size_t pairs_ = 0;
};

Scratch& thread_scratch() {
  thread_local Scratch scratch;
  return scratch;
}

// Sixty-four bytes at a time where the machine allows, else thirty-two:
// every text's subject asks this of the whole text. A text outside ASCII
// mostly shows it early, where the test stops.
bool is_ascii(std::string_view text) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  const char* p = text.data();
  size_t n = text.size();
  uint64_t any = 0;
#ifdef __SSE2__
  constexpr size_t kBlock = 64;
  auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  for (; n >= kBlock; p += kBlock, n -= kBlock) {
    const __m128i bytes = _mm_or_si128(_mm_or_si128(load(0), load(16)), _mm_or_si128(load(32), load(48)));
    if (_mm_movemask_epi8(bytes) != 0) return false;
  }
#endif
  for (; n >= 32; p += 32, n -= 32) {
    uint64_t w[4];
    std::memcpy(w, p, sizeof w);
    if (((w[0] | w[1] | w[2] | w[3]) & kHighBits) != 0) return false;
  }
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    any |= w;
  }
  for (; n > 0; ++p, --n) any |= static_cast<unsigned char>(*p);
  return (any & kHighBits) == 0;
}

// Character tables for the byte mode: those of ASCII in the C locale, and
// the narrowed texts' stand-in bytes in the classes they stand for. ASCII
// subjects hold no byte above ASCII, so to them the tables are the default
// ones. The layout is the engine's: lower-case map, case flip map, class
// bitmaps, character types.
constexpr size_t kCaseMapBytes = 256;
constexpr size_t kClassMapBytes = 32;
enum ClassMap : size_t {
  kMapSpace,
  kMapXdigit,
  kMapDigit,
  kMapUpper,
  kMapLower,
  kMapWord,
  kMapGraph,
  kMapPrint,
  kMapPunct,
  kMapCntrl,
  kClassMaps
};
enum CharType : unsigned char {
  kTypeSpace = 0x01,
  kTypeLetter = 0x02,
  kTypeLower = 0x04,
  kTypeDigit = 0x08,
  kTypeWord = 0x10
};
constexpr size_t kCaseFlipAt = kCaseMapBytes;
constexpr size_t kClassMapsAt = 2 * kCaseMapBytes;
constexpr size_t kTypesAt = kClassMapsAt + kClassMaps * kClassMapBytes;
constexpr size_t kTablesBytes = kTypesAt + 256;

const unsigned char* byte_mode_tables() {
  static const auto tables = [] {
    std::array<unsigned char, kTablesBytes> t{};
    auto in_map = [&](ClassMap map, int c) {
      t[kClassMapsAt + map * kClassMapBytes + static_cast<size_t>(c) / 8] |=
          static_cast<unsigned char>(1u << (c % 8));
    };
    for (int c = 0; c < 256; ++c) {
      const bool upper = c >= 'A' && c <= 'Z';
      const bool lower = c >= 'a' && c <= 'z';
      const bool digit = c >= '0' && c <= '9';
      const bool space = c == ' ' || (c >= '\t' && c <= '\r');
      const bool ascii = c < 0x80;
      t[static_cast<size_t>(c)] = static_cast<unsigned char>(upper ? c + ('a' - 'A') : c);
      t[kCaseFlipAt + static_cast<size_t>(c)] = static_cast<unsigned char>(upper   ? c + ('a' - 'A')
                                                                           : lower ? c - ('a' - 'A')
                                                                                   : c);
      unsigned char type = 0;
      if (space) type |= kTypeSpace, in_map(kMapSpace, c);
      if (upper || lower) type |= kTypeLetter;
      if (lower) type |= kTypeLower, in_map(kMapLower, c);
      if (upper) in_map(kMapUpper, c);
      if (digit) type |= kTypeDigit, in_map(kMapDigit, c);
      if (digit || upper || lower || c == '_') type |= kTypeWord, in_map(kMapWord, c);
      if (digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) in_map(kMapXdigit, c);
      if (ascii && c > ' ' && c < 0x7F) in_map(kMapGraph, c);
      if (ascii && c >= ' ' && c < 0x7F) in_map(kMapPrint, c);
      if (ascii && c > ' ' && c < 0x7F && !digit && !upper && !lower) in_map(kMapPunct, c);
      if (c < ' ' || c == 0x7F) in_map(kMapCntrl, c);
      t[kTypesAt + static_cast<size_t>(c)] = type;
    }
    t[kTypesAt + kNarrowWord] = kTypeWord;
    in_map(kMapWord, kNarrowWord);
    t[kTypesAt + kNarrowDigit] = kTypeWord | kTypeDigit;
    in_map(kMapWord, kNarrowDigit);
    in_map(kMapDigit, kNarrowDigit);
    t[kTypesAt + kNarrowSpace] = kTypeSpace;
    in_map(kMapSpace, kNarrowSpace);
    return t;
  }();
  return tables.data();
}

// Whether everything the pattern can ask of a character outside ASCII is
// its class: escapes for the classes, anchors and ASCII characters only; no
// property, no POSIX class, no character written by its number above ASCII,
// no verb. Such a pattern finds the same on a narrowed text in byte mode.
bool asks_only_classes(std::string_view p) {
  constexpr std::string_view kClassEscapes = "dDwWsSbBAzZGnrtfaeE";
  if (p.find("[:") != std::string_view::npos || p.find("(*") != std::string_view::npos) return false;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '\\') continue;
    if (i + 1 >= p.size()) return false;
    const char e = p[++i];
    if (e == 'Q') {
      size_t end = p.find("\\E", i);
      if (end == std::string_view::npos) return true;
      i = end + 1;
      continue;
    }
    if (e == 'x') {
      unsigned value = 0;
      size_t digits = 0;
      const bool braced = i + 1 < p.size() && p[i + 1] == '{';
      size_t j = braced ? i + 2 : i + 1;
      for (; j < p.size() && std::isxdigit(static_cast<unsigned char>(p[j])) && (braced || digits < 2); ++j) {
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(p[j]))
                                                       ? p[j] - '0'
                                                       : (p[j] | 0x20) - 'a' + 10);
        if (++digits > 6) return false;
      }
      if (value >= 0x80) return false;
      i = braced ? j : j - 1;
      continue;
    }
    const bool alnum = std::isalnum(static_cast<unsigned char>(e)) != 0;
    if (alnum && kClassEscapes.find(e) == std::string_view::npos) return false;
  }
  return true;
}

// Whether an inline option setting may turn on caseless matching; any `i`
// among the letters of a "(?" setting counts, which errs toward yes.
bool may_be_caseless(std::string_view p) {
  for (size_t at = p.find("(?"); at != std::string_view::npos; at = p.find("(?", at + 2)) {
    for (size_t i = at + 2; i < p.size() && p[i] != ')' && p[i] != ':'; ++i) {
      if (p[i] == 'i') return true;
    }
  }
  return false;
}

// The code point of the UTF-8 sequence at p[i] (valid UTF-8), and its length.
char32_t code_point_at(std::string_view p, size_t i, size_t& length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(p[i + k]); };
  const unsigned char lead = byte(0);
  length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t c = lead & (0x7F >> length);
  for (size_t k = 1; k < length && i + k < p.size(); ++k) c = (c << 6) | (byte(k) & 0x3F);
  return c;
}

// The two characters outside ASCII that match ASCII letters when case is
// ignored: U+017F onto s, U+212A onto k.
bool folds_onto_ascii(char32_t c) { return c == 0x17F || c == 0x212A; }

// For a pattern with characters outside ASCII, a pattern in byte mode that
// finds on an all-ASCII subject exactly what it finds there: each character
// outside ASCII becomes the byte 0x80, which no such subject holds, as no
// character outside ASCII matches an ASCII character. A quantifier then
// repeats that byte as it repeated the character (zero times, on such a
// subject), a class keeps its ASCII members and the ASCII part of a range
// from an ASCII character up, and a negated class still takes every ASCII
// byte it took. None where that does not hold or cannot be told by this
// reading: a character or a class range that holds one folding onto an
// ASCII letter, quoted text (\Q...\E, where "\x80" would be four
// characters), extended mode (which skips blanks outside ASCII), comments,
// POSIX classes and verbs. A character written by a number above 0xFF does
// not compile in byte mode, which leaves the pattern without the form.
std::optional<std::string> ascii_subject_form(std::string_view p) {
  for (std::string_view unread : {"\\Q", "(?#", "(*"}) {
    if (p.find(unread) != std::string_view::npos) return std::nullopt;
  }
  // A POSIX class, "[:alpha:]"; "[:=]" is a class of two signs.
  for (size_t at = p.find("[:"); at != std::string_view::npos; at = p.find("[:", at + 1)) {
    size_t k = at + 2;
    while (k < p.size() && ((p[k] >= 'a' && p[k] <= 'z') || p[k] == '^')) ++k;
    if (k > at + 2 && p.substr(k, 2) == ":]") return std::nullopt;
  }
  for (size_t at = p.find("(?"); at != std::string_view::npos; at = p.find("(?", at + 2)) {
    for (size_t i = at + 2; i < p.size() && p[i] != ')' && p[i] != ':'; ++i) {
      if (p[i] == 'x') return std::nullopt;
    }
  }
  std::string out;
  out.reserve(p.size());
  size_t class_open = std::string::npos;  // where in `out` the open class's members begin
  char32_t last_member = 0;               // the class's last member, the start of a range
  bool range = false;                     // a '-' after a member
  auto covers_a_fold = [](char32_t from, char32_t to) {
    return (from <= 0x17F && to >= 0x17F) || (from <= 0x212A && to >= 0x212A);
  };
  for (size_t i = 0; i < p.size();) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    // An escaped character outside ASCII is that character.
    const bool escaped_wide = c == '\\' && i + 1 < p.size() && static_cast<unsigned char>(p[i + 1]) >= 0x80;
    if (c >= 0x80 || escaped_wide) {
      if (escaped_wide) ++i;
      size_t length = 0;
      const char32_t point = code_point_at(p, i, length);
      if (folds_onto_ascii(point)) return std::nullopt;
      if (class_open != std::string::npos && range && covers_a_fold(last_member, point)) return std::nullopt;
      out += "\\x80";
      last_member = point;
      range = false;
      i += length;
      continue;
    }
    if (c == '\\' && i + 1 < p.size()) {
      out.append(p.substr(i, 2));
      // An escape that starts or ends a range is ASCII, or a number that
      // byte mode takes only up to 0xFF.
      last_member = 0x7F;
      range = false;
      i += 2;
      continue;
    }
    if (class_open == std::string::npos) {
      if (c == '[') {
        class_open = out.size() + 1;
        if (i + 1 < p.size() && p[i + 1] == '^') {
          out += "[^";
          class_open = out.size();
          i += 2;
          continue;
        }
      }
    } else if (c == ']' && out.size() > class_open) {
      class_open = std::string::npos;
    } else if (c == '-' && out.size() > class_open) {
      range = true;
      out.push_back('-');
      ++i;
      continue;
    } else {
      last_member = c;
    }
    range = false;
    out.push_back(static_cast<char>(c));
    ++i;
  }
  return out;
}

// The classes of the characters outside ASCII, asked of the engine's own
// Unicode mode one block of 256 code points at a time, on first need.
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr unsigned kBlockBits = 8;
constexpr size_t kBlockSize = size_t{1} << kBlockBits;
constexpr size_t kBlockCount = (kLastCodePoint >> kBlockBits) + 1;

struct ClassBlock {
  std::array<WideCharClass, kBlockSize> classes{};
};

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
  }
  out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

size_t next_char_boundary(std::string_view text, size_t i) {
  ++i;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace

// The engine's forms of one pattern. Only the Unicode form is compiled up
// front (it tells whether the pattern compiles at all); its machine code and
// the byte-mode twin are made on the first search that needs them. A
// process that looks at one short text (one command, one item) thus pays
// for the few patterns whose gates the text opens, not for all of them.
struct Regex::Code {
  std::string pattern;
  // Null until first need for a built-in pattern (see compile_builtin).
  mutable pcre2_code* code = nullptr;
  // Byte-mode twin of an all-ASCII pattern; on an all-ASCII subject it finds
  // exactly what `code` finds, only faster. Null when there is none.
  mutable pcre2_code* ascii_code = nullptr;
  // Whether each has JIT code: those are run by the JIT's own entry point,
  // which skips the checks that pcre2_match repeats on every call.
  mutable bool code_jit = false;
  mutable bool ascii_code_jit = false;
  // Whether the pattern gets a byte-mode twin (an all-ASCII pattern, the
  // fast path not turned off); whether the twin also serves narrowed texts
  // (see narrow_text.h), and whether the pattern may compare letters without
  // case.
  bool has_twin = false;
  // For a pattern with characters outside ASCII, the text its twin is
  // compiled from (see ascii_subject_form); empty for an all-ASCII one.
  std::string twin_pattern;
  bool narrow_ok = false;
  bool caseless = false;
  // Set by whichever form is compiled first; both have the same groups.
  mutable std::atomic<uint32_t> capture_count{0};
  uint32_t max_nesting = 0;
  mutable std::once_flag code_jit_once;
  mutable std::once_flag twin_once;
  // The same two forms compiled anchored, for searches that try one start
  // only (Regex::find_at): the engine's machine code cannot anchor a search
  // at match time, and its interpreter checks the subject's UTF-8 from the
  // start offset to the end on every call, which made each try cost the
  // rest of the text.
  mutable pcre2_code* anchored_code = nullptr;
  mutable pcre2_code* anchored_ascii_code = nullptr;
  mutable bool anchored_code_jit = false;
  mutable bool anchored_ascii_code_jit = false;
  mutable std::once_flag anchored_once;
  mutable std::once_flag anchored_twin_once;
  ~Code() {
    pcre2_code_free(anchored_ascii_code);
    pcre2_code_free(anchored_code);
    pcre2_code_free(ascii_code);
    pcre2_code_free(code);
  }
  // The forms, made on first need. Without JIT support the interpreter runs
  // the same pattern, only slower.
  const pcre2_code* unicode_form() const {
    std::call_once(code_jit_once, [this] {
      if (code == nullptr) compile_builtin_form();
      code_jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    });
    return code;
  }
  // The groups of the pattern, known once any form is compiled.
  uint32_t groups() const {
    unicode_form();
    return capture_count.load(std::memory_order_relaxed);
  }
  void compile_builtin_form() const;
  const pcre2_code* twin() const {
    if (!has_twin) return nullptr;
    std::call_once(twin_once, [this] { compile_twin(); });
    return ascii_code;
  }
  void compile_twin() const;
  const pcre2_code* anchored_unicode_form() const {
    std::call_once(anchored_once, [this] {
      anchored_code = compile_form(false, true);
      anchored_code_jit =
          anchored_code != nullptr && pcre2_jit_compile(anchored_code, PCRE2_JIT_COMPLETE) == 0;
    });
    return anchored_code;
  }
  const pcre2_code* anchored_twin() const {
    if (!has_twin) return nullptr;
    std::call_once(anchored_twin_once, [this] {
      anchored_ascii_code = compile_form(true, true);
      anchored_ascii_code_jit =
          anchored_ascii_code != nullptr && pcre2_jit_compile(anchored_ascii_code, PCRE2_JIT_COMPLETE) == 0;
    });
    return anchored_ascii_code;
  }
  // The pattern compiled in byte mode (under the byte-mode tables) or not,
  // anchored or not; null if it does not compile so.
  pcre2_code* compile_form(bool byte_mode, bool anchored) const;
};

namespace {

WideCharClass classify_by_engine(char32_t c);

// The patterns that sort a block's characters; each finds runs of one class.
const std::array<Regex, 4>& class_patterns() {
  static const std::array<Regex, 4> patterns = [] {
    auto make = [](const char* text) {
      RegexOptions options;
      options.ascii_fast_path = false;
      return std::move(Regex::compile(text, options)).value();
    };
    return std::array<Regex, 4>{make(R"(\d+)"), make(R"(\w+)"), make(R"(\s+)"), make(R"((?i)[a-z]+)")};
  }();
  return patterns;
}

std::unique_ptr<ClassBlock> classify_block(size_t block) {
  auto made = std::make_unique<ClassBlock>();
  std::string text;
  std::vector<size_t> starts;  // per character of text: its index in the block
  std::vector<size_t> offsets;
  const char32_t base = static_cast<char32_t>(block << kBlockBits);
  for (size_t k = 0; k < kBlockSize; ++k) {
    const char32_t c = base + static_cast<char32_t>(k);
    if (c < 0x80 || is_surrogate(c)) continue;
    offsets.push_back(text.size());
    starts.push_back(k);
    append_utf8(text, c);
  }
  const std::array<Regex, 4>& patterns = class_patterns();
  for (size_t which = 0; which < patterns.size(); ++which) {
    patterns[which].for_each(text, [&](const RegexMatch& m) {
      auto first = std::lower_bound(offsets.begin(), offsets.end(), m.start());
      for (auto it = first; it != offsets.end() && *it < m.end(); ++it) {
        WideCharClass& k = made->classes[starts[static_cast<size_t>(it - offsets.begin())]];
        (which == 0 ? k.digit : which == 1 ? k.word : which == 2 ? k.space : k.folds_onto_ascii) = true;
      }
      return true;
    });
  }
  return made;
}

// The blocks classified so far. A block, once stored, never changes, so a
// lookup takes no lock; only the first use of a block fills it under one.
// Constant-initialised, so asking for it costs no guard.
std::array<std::atomic<const ClassBlock*>, kBlockCount>& filled_blocks() {
  static std::array<std::atomic<const ClassBlock*>, kBlockCount> blocks{};
  return blocks;
}

const ClassBlock* fill_block(size_t block) {
  static std::mutex filling;
  static std::vector<std::unique_ptr<ClassBlock>> kept;
  std::lock_guard<std::mutex> lock(filling);
  const ClassBlock* found = filled_blocks()[block].load(std::memory_order_acquire);
  if (found == nullptr) {
    kept.push_back(classify_block(block));
    found = kept.back().get();
    filled_blocks()[block].store(found, std::memory_order_release);
  }
  return found;
}

const ClassBlock* block_of(char32_t c) {
  const size_t block = c >> kBlockBits;
  const ClassBlock* found = filled_blocks()[block].load(std::memory_order_acquire);
  return found != nullptr ? found : fill_block(block);
}

WideCharClass classify_by_engine(char32_t c) {
  if (c > kLastCodePoint) return {};
  return block_of(c)->classes[c & (kBlockSize - 1)];
}

// The same for the characters of one text, one after another: most of them
// share a block with the one before, which is then not looked up again.
class TextClasses {
 public:
  WideCharClass operator()(char32_t c) {
    if (c > kLastCodePoint) return {};
    const size_t block = c >> kBlockBits;
    if (block != block_index_) {
      block_ = block_of(c);
      block_index_ = block;
    }
    return block_->classes[c & (kBlockSize - 1)];
  }

 private:
  const ClassBlock* block_ = nullptr;
  size_t block_index_ = kBlockCount;
};

}  // namespace

WideCharClass wide_char_class(char32_t c) { return classify_by_engine(c); }

RegexSubject RegexSubject::of(std::string_view text) { return RegexSubject(text, is_ascii(text)); }

RegexSubject RegexSubject::narrowed(std::string_view text, bool ascii) {
  RegexSubject subject(text, ascii);
  if (ascii) return subject;
  if (auto narrow = NarrowText::of(text, TextClasses{}))
    subject.narrow_ = std::make_shared<const NarrowText>(std::move(*narrow));
  return subject;
}

std::optional<RegexSubject::NarrowPart> RegexSubject::narrow_part() const {
  if (!narrow_) return std::nullopt;
  NarrowPart part{narrow_.get(), origin_, 0, 0};
  part.begin = narrow_->narrow_offset(origin_);
  part.end = narrow_->narrow_offset(origin_ + text_.size());
  return part;
}

RegexSubject RegexSubject::part(std::string_view inside) const {
  RegexSubject sub(inside, ascii_);
  const char* base = text_.data();
  if (narrow_ && inside.data() >= base && inside.data() + inside.size() <= base + text_.size()) {
    sub.narrow_ = narrow_;
    sub.origin_ = origin_ + static_cast<size_t>(inside.data() - base);
  } else if (!ascii_ && narrow_) {
    return narrowed(inside, is_ascii(inside));
  }
  return sub;
}

Result<Regex> Regex::compile(std::string_view pattern, const RegexOptions& options) {
  if (options.forbid_nonregular) {
    std::string problem = user_pattern_problem(pattern, options.max_nesting);
    if (!problem.empty()) return make_error(problem);
  }
  std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
      pcre2_compile_context_create(nullptr), &pcre2_compile_context_free);
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  pcre2_set_bsr(context.get(), PCRE2_BSR_UNICODE);
  if (options.max_nesting != 0) pcre2_set_parens_nest_limit(context.get(), options.max_nesting);

  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                       kCompileFlags, &error, &offset, context.get());
  if (compiled == nullptr) {
    return make_error(engine_message(error) + " at offset " + std::to_string(offset));
  }
  auto code = std::make_shared<Code>();
  code->pattern = std::string(pattern);
  code->code = compiled;
  if (options.max_compiled_bytes != 0) {
    size_t size = 0;
    pcre2_pattern_info(compiled, PCRE2_INFO_SIZE, &size);
    if (size > options.max_compiled_bytes) {
      return make_error("compiled pattern exceeds the size limit of " +
                        std::to_string(options.max_compiled_bytes) + " bytes");
    }
  }
  uint32_t groups = 0;
  pcre2_pattern_info(compiled, PCRE2_INFO_CAPTURECOUNT, &groups);
  code->capture_count.store(groups, std::memory_order_relaxed);
  code->max_nesting = options.max_nesting;
  if (options.ascii_fast_path && is_ascii(pattern)) {
    code->has_twin = true;
    code->narrow_ok = asks_only_classes(pattern);
    code->caseless = may_be_caseless(pattern);
  }
  return Regex(std::move(code));
}

void Regex::Code::compile_builtin_form() const {
  auto compiled = compile(pattern);
  if (!compiled) {
    std::fprintf(stderr, "internal error: built-in pattern %s does not compile: %s\n", pattern.c_str(),
                 compiled.error().c_str());
    std::abort();
  }
  // The compiled copy hands its code over; its own Code then frees nothing.
  Code& made = const_cast<Code&>(*compiled->code_);
  code = std::exchange(made.code, nullptr);
  capture_count.store(made.capture_count.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

pcre2_code* Regex::Code::compile_form(bool byte_mode, bool anchored) const {
  std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
      pcre2_compile_context_create(nullptr), &pcre2_compile_context_free);
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  pcre2_set_bsr(context.get(), PCRE2_BSR_UNICODE);
  if (max_nesting != 0) pcre2_set_parens_nest_limit(context.get(), max_nesting);
  if (byte_mode) pcre2_set_character_tables(context.get(), byte_mode_tables());
  // An anchored form is tried at one place: the engine's start-up checks
  // would look through the rest of the subject for a code unit the match
  // needs (up to thousands of bytes on every try), which made a text of
  // many places cost the square of its length. They change no match of a
  // pattern without verbs or callouts, which no built-in pattern has and a
  // user pattern may not have.
  const uint32_t anchoring = anchored ? PCRE2_ANCHORED | PCRE2_NO_START_OPTIMIZE : 0;
  const uint32_t flags = (byte_mode ? kAsciiCompileFlags : kCompileFlags) | anchoring;
  const std::string& text = byte_mode && !twin_pattern.empty() ? twin_pattern : pattern;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* made = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), flags, &error,
                                   &offset, context.get());
  // Whichever form is compiled first tells the groups; all forms have the same.
  if (made != nullptr) {
    uint32_t groups = 0;
    pcre2_pattern_info(made, PCRE2_INFO_CAPTURECOUNT, &groups);
    capture_count.store(groups, std::memory_order_relaxed);
  }
  return made;
}

void Regex::Code::compile_twin() const {
  ascii_code = compile_form(true, false);
  if (ascii_code != nullptr) ascii_code_jit = pcre2_jit_compile(ascii_code, PCRE2_JIT_COMPLETE) == 0;
}

const std::string& Regex::pattern() const { return code_->pattern; }
uint32_t Regex::capture_count() const { return code_->groups(); }

bool Regex::search(const RegexSubject& subject, size_t from, RegexMatch& out, bool with_groups) const {
  // Negative: no match, or a limit was reached, which counts as no match.
  return counted_search(subject, from, out, with_groups) > 0;
}

int Regex::counted_search(const RegexSubject& subject, size_t from, RegexMatch& out, bool with_groups,
                          bool anchored) const {
  const ProfiledSearch timing;
  const int rc = engine_search(subject, from, out, with_groups, anchored);
  if (timing.on()) {
    const size_t size = subject.text().size();
    const size_t stop = rc > 0 ? out.end() : anchored ? from : size;
    timing.done(code_.get(), code_->pattern, stop > from ? stop - from : 0);
  }
  return rc;
}

int Regex::engine_search(const RegexSubject& subject_text, size_t from, RegexMatch& out, bool with_groups,
                         bool anchored) const {
  std::string_view text = subject_text.text();
  if (from > text.size()) return PCRE2_ERROR_BADOFFSET;
  const Code& forms = *code_;
  if (forms.has_twin && forms.narrow_ok && !subject_text.ascii()) {
    auto narrow = subject_text.narrow_part();
    if (narrow && !(forms.caseless && narrow->narrow->folds_onto_ascii) && forms.twin() != nullptr)
      return narrow_search(*narrow, from, out, with_groups, anchored);
  }
  const pcre2_code* twin = subject_text.ascii() ? (anchored ? forms.anchored_twin() : forms.twin()) : nullptr;
  const bool ascii = twin != nullptr;
  const pcre2_code* code = ascii ? twin : anchored ? forms.anchored_unicode_form() : forms.unicode_form();
  bool jit = ascii ? (anchored ? forms.anchored_ascii_code_jit : forms.ascii_code_jit)
                   : (anchored ? forms.anchored_code_jit : forms.code_jit);
  if (code == nullptr) {  // no anchored form: the interpreter anchors the plain one
    code = forms.unicode_form();
    jit = false;
  }
  Scratch& scratch = thread_scratch();
  pcre2_match_data* data = scratch.data(forms.capture_count.load(std::memory_order_relaxed) + 1);
  static constexpr char kEmpty[] = "";
  const char* subject = text.data() != nullptr ? text.data() : kEmpty;
  const auto match = jit ? pcre2_jit_match : pcre2_match;
  // Without machine code the interpreter anchors the search itself.
  const uint32_t options = anchored && !jit ? PCRE2_ANCHORED : 0;
  int rc =
      match(code, reinterpret_cast<PCRE2_SPTR>(subject), text.size(), from, options, data, scratch.context());
  if (rc < 0) return rc;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  out.spans_[0] = Span{ovector[0], std::max(ovector[0], ovector[1])};
  out.present_ = 1;
  if (with_groups) {
    size_t groups =
        std::min<size_t>(forms.capture_count.load(std::memory_order_relaxed), RegexMatch::kKeptGroups);
    for (size_t i = 1; i <= groups; ++i) {
      if (ovector[2 * i] == PCRE2_UNSET) continue;
      out.spans_[i] = Span{ovector[2 * i], ovector[2 * i + 1]};
      out.present_ |= 1u << i;
    }
  }
  return 1;
}

int Regex::narrow_search(const RegexSubject::NarrowPart& narrow, size_t from, RegexMatch& out,
                         bool with_groups, bool anchored) const {
  const std::string_view bytes = narrow.bytes();
  const int rc =
      engine_search(RegexSubject::known(bytes, true), narrow.narrow_index(from), out, with_groups, anchored);
  if (rc <= 0) return rc;
  for (size_t i = 0; i <= RegexMatch::kKeptGroups; ++i) {
    if ((out.present_ & (1u << i)) == 0) continue;
    out.spans_[i] =
        Span{narrow.subject_offset(out.spans_[i].start), narrow.subject_offset(out.spans_[i].end)};
  }
  return rc;
}

std::optional<RegexMatch> Regex::next_match(const RegexSubject& subject, size_t from,
                                            const std::optional<size_t>& last_end, bool with_groups) const {
  std::string_view text = subject.text();
  while (from <= text.size()) {
    RegexMatch m;
    if (!search(subject, from, m, with_groups)) return std::nullopt;
    if (!(m.span().empty() && last_end && m.end() == *last_end)) return m;
    if (from >= text.size()) return std::nullopt;
    from = next_char_boundary(text, from);
  }
  return std::nullopt;
}

bool Regex::is_match(std::string_view text) const { return is_match(RegexSubject::of(text)); }

bool Regex::is_match(const RegexSubject& subject) const {
  RegexMatch m;
  return search(subject, 0, m, false);
}

bool Regex::is_match_within(std::string_view text, uint32_t match_limit) const {
  pcre2_match_context* context = thread_scratch().context();
  pcre2_set_match_limit(context, match_limit);
  RegexMatch m;
  bool found = search(RegexSubject::of(text), 0, m, false);
  pcre2_set_match_limit(context, kMatchLimit);
  return found;
}

SearchOutcome Regex::search_within(std::string_view text, uint32_t match_limit) const {
  pcre2_match_context* context = thread_scratch().context();
  pcre2_set_match_limit(context, match_limit);
  RegexMatch m;
  const int rc = counted_search(RegexSubject::of(text), 0, m, false);
  pcre2_set_match_limit(context, kMatchLimit);
  if (rc > 0) return SearchOutcome::match;
  return rc == PCRE2_ERROR_NOMATCH ? SearchOutcome::no_match : SearchOutcome::gave_up;
}

std::optional<RegexMatch> Regex::find(std::string_view text, size_t from) const {
  return find(RegexSubject::of(text), from);
}

std::optional<RegexMatch> Regex::find(const RegexSubject& subject, size_t from) const {
  RegexMatch m;
  if (!search(subject, from, m, true)) return std::nullopt;
  return m;
}

std::optional<RegexMatch> Regex::find_at(const RegexSubject& subject, size_t at) const {
  RegexMatch m;
  if (counted_search(subject, at, m, true, true) <= 0) return std::nullopt;
  return m;
}

std::vector<RegexMatch> Regex::find_all(std::string_view text) const {
  std::vector<RegexMatch> all;
  for_each(text, [&](const RegexMatch& m) {
    all.push_back(m);
    return true;
  });
  return all;
}

size_t Regex::count(std::string_view text) const { return count(RegexSubject::of(text)); }

size_t Regex::count(const RegexSubject& subject) const {
  return count_up_to(subject, std::numeric_limits<size_t>::max());
}

size_t Regex::count_up_to(const RegexSubject& subject, size_t cap) const {
  size_t n = 0;
  size_t from = 0;
  std::optional<size_t> last_end;
  while (n < cap) {
    auto m = next_match(subject, from, last_end, false);
    if (!m) break;
    ++n;
    last_end = m->end();
    from = m->end();
  }
  return n;
}

Regex Regex::compile_builtin(const char* pattern) {
  // Nothing is compiled yet: a one-shot run on a short text searches few of
  // the program's hundreds of patterns, and pays only for those.
  auto code = std::make_shared<Code>();
  code->pattern = pattern;
  if (is_ascii(code->pattern)) {
    code->has_twin = true;
    code->narrow_ok = asks_only_classes(code->pattern);
    code->caseless = may_be_caseless(code->pattern);
  } else if (std::optional<std::string> form = ascii_subject_form(code->pattern)) {
    // Its characters outside ASCII are gone from the twin, so it serves
    // all-ASCII subjects only, never narrowed ones.
    code->has_twin = true;
    code->twin_pattern = std::move(*form);
  }
  return Regex(std::move(code));
}

const Regex& SharedRegex::get() const {
  if (made_.load(std::memory_order_acquire)) return *regex_;
  std::call_once(once_, [this] {
    regex_.emplace(Regex::compile_builtin(pattern_));
    made_.store(true, std::memory_order_release);
  });
  return *regex_;
}

}  // namespace fenx
