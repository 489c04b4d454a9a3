/*
 * Turns numbers, strings and whole value trees into JSON text. Floats go through shortest_decimal,
 * which takes the digits and exponent back out of std::to_chars scientific output, then through
 * json_notation or plain_notation. Strings are copied in runs up to the next byte that json_scan
 * stops at, and each stop byte is escaped. JsonEmitter appends to one string and keeps a stack of
 * open containers, so callers must pair each begin with its end and follow each key with exactly
 * one value. JsonValue::write walks a variant tree and drives an emitter in that order.
 */
#include "json/json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "json/string_scan.h"

namespace fenx {

namespace {

// Exponents of the leading digit that are written in plain notation.
constexpr int kPlainMinExponent = -6;
constexpr int kPlainMaxExponent = 12;

// The shortest round-trip digits of a finite value, without sign, leading
// zeros or decimal point, and the decimal exponent of the first digit.
struct Decimal {
  bool negative = false;
  // Always at least one character, with trailing zeros stripped, so 1500 is "15" with exponent 3.
  std::string digits;
  int exponent = 0;
};

template <class Float>
Decimal shortest_decimal(Float value) {
  // Scientific form with no precision is the shortest round-trip form:
  // "d.ddde±XX".
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  // If to_chars fails, the text is empty and the result is digits "0" with exponent 0, not
  // negative.
  std::string_view text(buffer, ec == std::errc() ? static_cast<size_t>(end - buffer) : 0);
  Decimal d;
  if (!text.empty() && text.front() == '-') {
    d.negative = true;
    text.remove_prefix(1);
  }
  size_t e_pos = text.find('e');
  // Everything before 'e' is the mantissa, and dropping the point leaves the digits, so
  // "1.2345e+03" gives "12345".
  for (char c : text.substr(0, e_pos)) {
    if (c != '.') d.digits.push_back(c);
  }
  if (e_pos != std::string_view::npos) {
    std::string_view exp = text.substr(e_pos + 1);
    // std::from_chars does not accept a leading '+', so it is removed first; "+03" then parses as
    // 3 and "-07" as -7.
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), d.exponent);
  }
  // to_chars never pads the digits, but "0e+00" must stay a single zero.
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.digits = "0";
  return d;
}

// Plain notation of a decimal; `whole_suffix` is what a whole number ends with.
std::string plain_notation(const Decimal& d, std::string_view whole_suffix) {
  std::string out;
  if (d.negative) out.push_back('-');
  const int n = static_cast<int>(d.digits.size());
  // The leading digit lies below the units place, so the text is the point, then -exponent-1
  // zeros, then the digits: "15" with exponent -3 gives "0.0015".
  if (d.exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.exponent - 1), '0');
    out += d.digits;
    return out;
  }
  const int whole_digits = d.exponent + 1;
  // All digits fall in the whole part, so they are padded with zeros up to the units place and the
  // suffix is added: "15" with exponent 3 gives "1500.0" for JSON and "1500" for plain text.
  if (n <= whole_digits) {
    out += d.digits;
    out.append(static_cast<size_t>(whole_digits - n), '0');
    out += whole_suffix;
  } else {
    // Otherwise the point goes after the first whole_digits digits: "12345" with exponent 3 gives
    // "1234.5".
    out.append(d.digits, 0, static_cast<size_t>(whole_digits));
    out.push_back('.');
    out.append(d.digits, static_cast<size_t>(whole_digits));
  }
  return out;
}

std::string json_notation(const Decimal& d) {
  if (d.exponent >= kPlainMinExponent && d.exponent <= kPlainMaxExponent) return plain_notation(d, ".0");
  // Outside the plain bounds the text is one digit, an optional fraction and an exponent with no
  // zero padding: "15" with exponent 13 gives "1.5e+13", and "1" with exponent -7 gives "1e-7".
  std::string out;
  if (d.negative) out.push_back('-');
  out.push_back(d.digits[0]);
  if (d.digits.size() > 1) {
    out.push_back('.');
    out.append(d.digits, 1);
  }
  out.push_back('e');
  out.push_back(d.exponent < 0 ? '-' : '+');
  out += std::to_string(std::abs(d.exponent));
  return out;
}

constexpr char kHexDigits[] = "0123456789abcdef";

// The two-character escapes JSON has, by the byte they stand for; every
// other byte that needs an escape is written as \u00XX.
constexpr auto kShortEscapes = [] {
  constexpr std::pair<char, char> kEscapes[] = {{'"', '"'},  {'\\', '\\'}, {'\b', 'b'}, {'\t', 't'},
                                                {'\n', 'n'}, {'\f', 'f'},  {'\r', 'r'}};
  // Zero marks a byte with no two-letter escape; append_json_string looks up each stop byte here
  // by its unsigned value.
  std::array<char, 256> table{};
  for (const auto& [byte, letter] : kEscapes) table[static_cast<unsigned char>(byte)] = letter;
  return table;
}();

}  // namespace

std::string format_json_f32(float value) {
  if (!std::isfinite(value)) return "null";
  return json_notation(shortest_decimal(value));
}

std::string format_json_f64(double value) {
  if (!std::isfinite(value)) return "null";
  return json_notation(shortest_decimal(value));
}

std::string format_plain_f32(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The empty suffix keeps whole numbers bare, so 2.0f gives "2", and every exponent is spelled
  // out in zeros rather than with 'e'.
  return plain_notation(shortest_decimal(value), "");
}

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  size_t i = 0;
  while (true) {
    // Runs of bytes that stand as they are, copied whole.
    const size_t stop = json_scan::string_stop_from(text, i);
    out.append(text.substr(i, stop - i));
    // A run that reaches the end leaves nothing to escape, so an empty text gives just the two
    // quotes.
    if (stop == text.size()) break;
    const auto c = static_cast<unsigned char>(text[stop]);
    if (const char short_form = kShortEscapes[c]; short_form != 0) {
      const char escape[] = {'\\', short_form};
      out.append(escape, sizeof escape);
    } else {
      const char escape[] = {'\\', 'u', '0', '0', kHexDigits[c >> 4], kHexDigits[c & 0xF]};
      out.append(escape, sizeof escape);
    }
    i = stop + 1;
  }
  out.push_back('"');
}

// ---- JsonEmitter ----

void JsonEmitter::newline_and_indent(size_t depth) {
  out_.push_back('\n');
  out_.append(depth * 2, ' ');
}

void JsonEmitter::before_item() {
  // A value at the top level has no container, so it takes no separator and no indent.
  if (stack_.empty()) return;
  Frame& frame = stack_.back();
  // items counts the members or elements already written, so the comma goes before every one but
  // the first.
  if (frame.items > 0) out_.push_back(',');
  ++frame.items;
  // Depth is the number of open containers, so a member of the outermost object is indented two
  // spaces.
  if (layout_ == JsonLayout::pretty) newline_and_indent(stack_.size());
}

void JsonEmitter::before_value() {
  // key() already wrote the separator and counted the member, so the value stays on the key's line
  // and items counts members, not keys plus values.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  before_item();
}

void JsonEmitter::key(std::string_view name) {
  before_item();
  append_json_string(out_, name);
  out_ += layout_ == JsonLayout::pretty ? ": " : ":";
  after_key_ = true;
}

void JsonEmitter::begin_object() {
  before_value();
  out_.push_back('{');
  stack_.push_back(Frame{true, 0});
}

void JsonEmitter::begin_array() {
  before_value();
  out_.push_back('[');
  stack_.push_back(Frame{false, 0});
}

void JsonEmitter::end_object() {
  // Requires a matching begin_object. The frame is popped before indenting so the closing brace
  // lines up with the line that opened it, and an empty object stays "{}" with no line break.
  const bool had_items = stack_.back().items > 0;
  stack_.pop_back();
  if (had_items && layout_ == JsonLayout::pretty) newline_and_indent(stack_.size());
  out_.push_back('}');
}

void JsonEmitter::end_array() {
  // Same as end_object, for a matching begin_array.
  const bool had_items = stack_.back().items > 0;
  stack_.pop_back();
  if (had_items && layout_ == JsonLayout::pretty) newline_and_indent(stack_.size());
  out_.push_back(']');
}

void JsonEmitter::string_value(std::string_view text) {
  before_value();
  append_json_string(out_, text);
}

void JsonEmitter::f32_value(float value) {
  before_value();
  out_ += format_json_f32(value);
}

void JsonEmitter::f64_value(double value) {
  before_value();
  out_ += format_json_f64(value);
}

void JsonEmitter::u64_value(uint64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void JsonEmitter::i64_value(int64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void JsonEmitter::bool_value(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonEmitter::null_value() {
  before_value();
  out_ += "null";
}

// ---- JsonValue ----

JsonValue JsonValue::array_of_f32(std::span<const float> values) {
  Array items;
  items.reserve(values.size());
  // Each float goes through JsonValue(float) and is widened to double.
  for (float v : values) items.emplace_back(v);
  return JsonValue(std::move(items));
}

JsonValue JsonValue::array_of_strings(std::span<const std::string> values) {
  Array items;
  items.reserve(values.size());
  for (const std::string& v : values) items.emplace_back(v);
  return JsonValue(std::move(items));
}

bool JsonValue::is_number() const {
  return std::holds_alternative<int64_t>(data_) || std::holds_alternative<uint64_t>(data_) ||
         std::holds_alternative<double>(data_);
}

// Integers beyond 2^53 in magnitude round to the nearest double; a non-number makes std::get throw
// std::bad_variant_access.
double JsonValue::as_double() const {
  if (const auto* i = std::get_if<int64_t>(&data_)) return static_cast<double>(*i);
  if (const auto* u = std::get_if<uint64_t>(&data_)) return static_cast<double>(*u);
  return std::get<double>(data_);
}

JsonValue& JsonValue::set(std::string_view key, JsonValue value) {
  // Only null is turned into an object; on any other non-object value std::get throws
  // std::bad_variant_access.
  if (is_null()) data_ = Object{};
  Object& members = std::get<Object>(data_);
  // The binary search finds the first member not less than the key, which keeps the vector sorted:
  // inserting "b" into {"a","c"} lands before "c".
  auto it = std::lower_bound(members.begin(), members.end(), key,
                             [](const auto& member, std::string_view k) { return member.first < k; });
  if (it != members.end() && it->first == key) {
    it->second = std::move(value);
  } else {
    it = members.emplace(it, std::string(key), std::move(value));
  }
  // The reference points into the member vector and lasts only until the next insertion into this
  // object.
  return it->second;
}

const JsonValue* JsonValue::find(std::string_view key) const {
  const auto* members = std::get_if<Object>(&data_);
  if (members == nullptr) return nullptr;
  auto it = std::lower_bound(members->begin(), members->end(), key,
                             [](const auto& member, std::string_view k) { return member.first < k; });
  return it != members->end() && it->first == key ? &it->second : nullptr;
}

JsonValue& JsonValue::push_back(JsonValue value) {
  if (is_null()) data_ = Array{};
  Array& items = std::get<Array>(data_);
  items.push_back(std::move(value));
  // The reference points into the vector and lasts only until the next push_back on this array.
  return items.back();
}

void JsonValue::write(JsonEmitter& emitter) const {
  struct Visitor {
    JsonEmitter& e;
    void operator()(std::monostate) const { e.null_value(); }
    void operator()(bool b) const { e.bool_value(b); }
    void operator()(int64_t i) const { e.i64_value(i); }
    void operator()(uint64_t u) const { e.u64_value(u); }
    void operator()(double d) const { e.f64_value(d); }
    void operator()(const std::string& s) const { e.string_value(s); }
    void operator()(const Array& items) const {
      e.begin_array();
      // Nested values recurse through write(), so the call depth follows the nesting depth.
      for (const JsonValue& item : items) item.write(e);
      e.end_array();
    }
    void operator()(const Object& members) const {
      e.begin_object();
      // Members come out in stored order, which set() keeps byte-sorted, so keys appear in byte
      // order in the text.
      for (const auto& [k, v] : members) {
        e.key(k);
        v.write(e);
      }
      e.end_object();
    }
  };
  std::visit(Visitor{emitter}, data_);
}

std::string JsonValue::to_compact() const {
  // Each call builds a fresh emitter and moves its finished text out with take().
  JsonEmitter emitter(JsonLayout::compact);
  write(emitter);
  return emitter.take();
}

std::string JsonValue::to_pretty() const {
  JsonEmitter emitter(JsonLayout::pretty);
  write(emitter);
  return emitter.take();
}

}  // namespace fenx
