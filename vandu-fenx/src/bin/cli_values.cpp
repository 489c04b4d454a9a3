#include "bin/cli_values.h"

#include <cstdlib>
#include <string>

#include "util/unicode_space.h"

namespace fenx {

namespace {

constexpr char kEmptyFloat[] = "cannot parse float from empty string";
constexpr char kInvalidFloat[] = "invalid float literal";
constexpr char kEmptyInteger[] = "cannot parse integer from empty string";
constexpr char kInvalidDigit[] = "invalid digit found in string";
constexpr char kTooLarge[] = "number too large to fit in target type";
constexpr char kTooSmall[] = "number too small to fit in target type";

struct SpeedWord {
  std::string_view word;
  Speed speed;
};
constexpr SpeedWord kSpeedWords[] = {
    {"gentle", Speed::gentle},   {"low", Speed::gentle}, {"balanced", Speed::balanced},
    {"normal", Speed::balanced}, {"fast", Speed::fast},  {"full", Speed::fast},
};

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

size_t skip_digits(std::string_view text, size_t i) {
  while (i < text.size() && is_digit(text[i])) ++i;
  return i;
}

// The accepted float grammar, checked before the C library rounds the value
// (strtof alone would also take hexadecimal forms, blanks and "nan(...)").
bool is_float_literal(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::string rest = ascii_lower(text.substr(i));
  if (rest == "inf" || rest == "infinity" || rest == "nan") return true;
  size_t int_end = skip_digits(text, i);
  size_t digits = int_end - i;
  i = int_end;
  if (i < text.size() && text[i] == '.') {
    size_t frac_end = skip_digits(text, i + 1);
    digits += frac_end - (i + 1);
    i = frac_end;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exp_end = skip_digits(text, i);
    if (exp_end == i) return false;
    i = exp_end;
  }
  return i == text.size();
}

}  // namespace

Result<Speed> parse_speed(std::string_view text) {
  std::string word = ascii_lower(trim_unicode_space(text));
  for (const auto& entry : kSpeedWords) {
    if (word == entry.word) return entry.speed;
  }
  return make_error("unknown speed '" + word + "' (gentle|balanced|fast)");
}

Result<float> parse_f32(std::string_view text) {
  if (text.empty()) return make_error(kEmptyFloat);
  if (!is_float_literal(text)) return make_error(kInvalidFloat);
  // The program never changes the C locale, so strtof reads "." as the
  // decimal point; it rounds correctly and saturates to inf or 0.
  std::string copy(text);
  return std::strtof(copy.c_str(), nullptr);
}

Result<uint32_t> parse_u32(std::string_view text) {
  if (text.empty()) return make_error(kEmptyInteger);
  bool negative = text.front() == '-';
  std::string_view digits = text;
  if (text.front() == '+' || text.front() == '-') digits.remove_prefix(1);
  if (digits.empty()) return make_error(kInvalidDigit);
  // Accumulate as a signed 64-bit number, digit by digit, so that an overflow
  // is reported before a later bad character, as the reasons are ordered.
  int64_t value = 0;
  for (char c : digits) {
    if (!is_digit(c)) return make_error(kInvalidDigit);
    int64_t digit = c - '0';
    if (negative) {
      if (value < (INT64_MIN + digit) / 10) return make_error(kTooSmall);
      value = value * 10 - digit;
    } else {
      if (value > (INT64_MAX - digit) / 10) return make_error(kTooLarge);
      value = value * 10 + digit;
    }
  }
  if (value < 0 || value > static_cast<int64_t>(UINT32_MAX)) {
    return make_error(std::to_string(value) + " is not in 0..=4294967295");
  }
  return static_cast<uint32_t>(value);
}

Result<uint64_t> parse_count(std::string_view text) {
  if (text.empty()) return make_error(kEmptyInteger);
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return make_error(kInvalidDigit);
  uint64_t value = 0;
  for (char c : digits) {
    if (!is_digit(c)) return make_error(kInvalidDigit);
    uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return make_error(kTooLarge);
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace fenx
