#pragma once
// Successive matches of a pattern that every match of which holds a fixed
// anchor (the "@" of an e-mail address, the "://" of a web address), found
// by jumping from anchor to anchor instead of trying every start.
//
// The jump is exact under two conditions on the pattern, which its caller
// vouches for: every match holds the anchor, and everything a match holds
// before its first anchor consists of `lead` bytes, which never include the
// anchor's first byte. A match then starts within the run of lead bytes
// right before the next anchor, so a search from the start of that run
// finds what a search from the current position would find.
#include <cstddef>
#include <string_view>

#include "util/regex_engine.h"

namespace fenx {

// visit(const RegexMatch&) returns false to stop. The pattern must not match
// the empty text.
template <class Lead, class Visit>
void for_each_from_anchor(const Regex& pattern, const RegexSubject& subject, std::string_view anchor,
                          Lead&& lead, Visit&& visit) {
  std::string_view text = subject.text();
  size_t from = 0;
  while (from < text.size()) {
    size_t at = text.find(anchor, from);
    if (at == std::string_view::npos) return;
    size_t start = at;
    while (start > from && lead(static_cast<unsigned char>(text[start - 1]))) --start;
    auto m = pattern.find(subject, start);
    if (!m || !visit(*m)) return;
    from = m->end();
  }
}

// The bytes an address's local part or a scheme may hold before the anchor.
// Bytes above ASCII count as lead bytes: caseless classes can match
// characters outside ASCII, and a wider run only starts the search earlier.
inline bool is_email_local_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '%' || c == '+' || c == '-';
}
inline bool is_scheme_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '.' ||
         c == '-' || c >= 0x80;
}

}  // namespace fenx
