#include "stage_a/email_scanner.h"

#include <cstring>

#include "stage_a/ascii_scanners.h"
#include "util/narrow_text.h"

namespace fenx {

namespace {

constexpr size_t kNotFound = std::string_view::npos;
// The top-level label of the domain: at least two letters.
constexpr size_t kMinTopLetters = 2;

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_label_byte(char c) { return is_letter(c) || is_digit(c) || c == '-'; }
bool is_local_byte(char c) {
  return is_letter(c) || is_digit(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}

size_t label_end(std::string_view t, size_t i) {
  while (i < t.size() && is_label_byte(t[i])) ++i;
  return i;
}

// The domain after an at sign is a first label, then labels after single
// dots: l0.l1. ... .lk. The pattern's first label and repeated group take
// labels whole (a dot can follow only a label's end), so its final
// `\.[A-Za-z]{2,}` falls on the letters that begin some label from l1 on.
// visit(start, letters) is called for each such label in order with the
// number of letters it begins with.
template <class Visit>
void for_each_later_label(std::string_view t, size_t domain, Visit&& visit) {
  size_t i = label_end(t, domain);
  if (i == domain) return;
  while (i + 1 < t.size() && t[i] == '.' && is_label_byte(t[i + 1])) {
    const size_t start = i + 1;
    size_t letters = start;
    while (letters < t.size() && is_letter(t[letters])) ++letters;
    visit(start, letters - start);
    i = label_end(t, start);
  }
}

// The end of the match through the at sign at `at`, or kNotFound: greedy
// backtracking settles on the last label that begins with two letters, all
// its letters taken.
size_t email_end(std::string_view t, size_t at) {
  size_t end = kNotFound;
  for_each_later_label(t, at + 1, [&](size_t start, size_t letters) {
    if (letters >= kMinTopLetters) end = start + letters;
  });
  return end;
}

bool word_boundary_at(std::string_view t, size_t i) {
  const bool before = i > 0 && narrow_is_word(t[i - 1]);
  const bool after = i < t.size() && narrow_is_word(t[i]);
  return before != after;
}

// Whether some match with \b at both ends holds the at sign at `at`, its
// local part starting at or after `from`. An end after fewer than all the
// letters of a label is followed by a letter, so only whole letter runs can
// end at a boundary.
bool bounded_email_at(std::string_view t, size_t at, size_t from) {
  size_t start = at;
  while (start > from && is_local_byte(t[start - 1])) --start;
  bool bounded_start = false;
  for (size_t s = start; s < at && !bounded_start; ++s) bounded_start = word_boundary_at(t, s);
  if (!bounded_start) return false;
  bool bounded_end = false;
  for_each_later_label(t, at + 1, [&](size_t label, size_t letters) {
    bounded_end = bounded_end || (letters >= kMinTopLetters && word_boundary_at(t, label + letters));
  });
  return bounded_end;
}

size_t next_at_sign(std::string_view t, size_t from) {
  if (from >= t.size()) return kNotFound;
  const void* found = std::memchr(t.data() + from, '@', t.size() - from);
  return found == nullptr ? kNotFound : static_cast<size_t>(static_cast<const char*>(found) - t.data());
}

}  // namespace

// The start of the local part before the at sign at `at`, at or after
// `from`: local bytes, and apostrophes with a local byte on either side
// (o'brien@, d'angelo@). Each such run is the local part from its first
// byte, so the leftmost start is where the walk back stops.
size_t local_part_start(std::string_view t, size_t at, size_t from) {
  size_t start = at;
  while (start > from) {
    if (is_local_byte(t[start - 1])) {
      --start;
    } else if (t[start - 1] == '\'' && start < at && start - 1 > from && is_local_byte(t[start - 2])) {
      start -= 2;
    } else {
      break;
    }
  }
  return start;
}

std::optional<Span> next_email_match(std::string_view t, size_t from) {
  for (size_t at = next_at_sign(t, from); at != kNotFound; at = next_at_sign(t, at + 1)) {
    const size_t start = local_part_start(t, at, from);
    if (start == at) continue;
    const size_t end = email_end(t, at);
    if (end != kNotFound) return Span{start, end};
  }
  return std::nullopt;
}

bool has_email_word(std::string_view t) {
  for (size_t at = next_at_sign(t, 0); at != kNotFound; at = next_at_sign(t, at + 1)) {
    if (bounded_email_at(t, at, 0)) return true;
  }
  return false;
}

const AsciiScanner kEmailWordScanner{has_email_word, nullptr};

}  // namespace fenx
