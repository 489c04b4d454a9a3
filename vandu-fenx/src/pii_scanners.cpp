#include "pii_scanners.h"

#include <algorithm>
#include <cstddef>

namespace fenx {

namespace {

// The phone body between the first and the last digit: 6 to 17 characters.
constexpr size_t kPhoneBodyMin = 6;
constexpr size_t kPhoneBodyMax = 17;
// ddd-dd-dddd: the first hyphen after three digits, eleven characters in all.
constexpr size_t kSsnFirstHyphen = 3;
constexpr size_t kSsnSecondHyphen = 6;
constexpr size_t kSsnLength = 11;
// Dates: one group of four digits and two of one or two.
constexpr size_t kDateGroups = 3;
constexpr size_t kDateYearDigits = 4;
constexpr size_t kDateShortMax = 2;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `\s` on ASCII: tab, line feed, vertical tab, form feed, carriage return, blank.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// `\w` on ASCII.
bool is_word(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool is_phone_body(char c) {
  return is_digit(c) || is_space(c) || c == '(' || c == ')' || c == '.' || c == '-';
}

bool is_date_separator(char c) { return c == '-' || c == '/' || c == '.'; }

bool all_digits(std::string_view text, size_t start, size_t count) {
  for (size_t i = start; i < start + count; ++i)
    if (!is_digit(text[i])) return false;
  return true;
}

}  // namespace

// A start position decides everything: a plus sign there is taken, then an
// opening parenthesis, and the next character must be a digit; giving either
// back leaves a '+' or '(' where the digit is wanted, so nothing else can
// match from that start. The match therefore hangs on its first digit, and
// the leftmost match belongs to the first digit whose body succeeds; its
// start is the earliest of "+(", "+" or "(" right before that digit that
// lies at or after `from`.
std::optional<Span> next_phone_match(std::string_view text, size_t from) {
  const size_t n = text.size();
  size_t first = from;
  while (true) {
    while (first < n && !is_digit(text[first])) ++first;
    if (first >= n) return std::nullopt;
    const size_t body = first + 1;
    const size_t earliest_last = body + kPhoneBodyMin;
    const size_t limit = std::min(n, body + kPhoneBodyMax + 1);
    size_t end = 0;
    size_t i = body;
    for (; i < limit && is_phone_body(text[i]); ++i) {
      if (i >= earliest_last && is_digit(text[i])) end = i + 1;
    }
    if (end != 0) {
      size_t start = first;
      if (start > from && (text[start - 1] == '(' || text[start - 1] == '+')) {
        --start;
        if (text[start] == '(' && start > from && text[start - 1] == '+') --start;
      }
      return Span{start, end};
    }
    // A run too short for this digit is too short for every digit inside it.
    first = i <= earliest_last ? i : first + 1;
  }
}

std::optional<Span> next_ssn_match(std::string_view text, size_t from) {
  const size_t n = text.size();
  size_t hyphen = from + kSsnFirstHyphen;
  while (hyphen < n) {
    hyphen = text.find('-', hyphen);
    if (hyphen == std::string_view::npos) return std::nullopt;
    const size_t start = hyphen - kSsnFirstHyphen;
    const size_t end = start + kSsnLength;
    if (end <= n && (start == 0 || !is_word(text[start - 1])) && (end == n || !is_word(text[end])) &&
        all_digits(text, start, kSsnFirstHyphen) && all_digits(text, hyphen + 1, 2) &&
        text[start + kSsnSecondHyphen] == '-' && all_digits(text, start + kSsnSecondHyphen + 1, 4)) {
      return Span{start, end};
    }
    ++hyphen;
  }
  return std::nullopt;
}

// Separators are not digits, so each digit group of a match is a maximal
// run: the text matches exactly when it is three runs joined by single
// separators with the lengths of one of the two branches.
bool is_whole_date(std::string_view text) {
  size_t lengths[kDateGroups] = {};
  size_t i = 0;
  for (size_t group = 0; group < kDateGroups; ++group) {
    if (group > 0) {
      if (i >= text.size() || !is_date_separator(text[i])) return false;
      ++i;
    }
    const size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    lengths[group] = i - start;
  }
  if (i != text.size()) return false;
  auto is_short = [](size_t length) { return length >= 1 && length <= kDateShortMax; };
  return (lengths[0] == kDateYearDigits && is_short(lengths[1]) && is_short(lengths[2])) ||
         (is_short(lengths[0]) && is_short(lengths[1]) && lengths[2] == kDateYearDigits);
}

std::string_view trim_ascii_space(std::string_view text) {
  size_t start = 0;
  size_t end = text.size();
  while (start < end && is_space(text[start])) ++start;
  while (end > start && is_space(text[end - 1])) --end;
  return text.substr(start, end - start);
}

}  // namespace fenx
