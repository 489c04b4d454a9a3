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

#include "util/linear_regex.h"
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

// Successive matches of a pattern no match of which holds a line feed and
// every match of which holds one of a set of literals (a gate's, found by
// `literals`): only the lines holding one are searched, each run of such
// lines that follow one another as one subject of its own, matches shifted
// back into the text. The same matches come out as from a search of the
// whole text: none crosses a line, a run's first character follows a line
// feed or the text's start and its last precedes a line feed or the text's
// end, which every assertion of such a pattern (\b, a lookahead that needs
// a character) reads alike. Each line is found once, from its first
// literal, and searched once; a run is one engine call, not one a line,
// which on a text whose every line holds a literal was most of the cost.
template <class Visit>
void for_each_on_literal_lines(const Regex& pattern, const RegexSubject& subject,
                               const LiteralPositions& literals, Visit&& visit) {
  std::string_view text = subject.text();
  constexpr size_t kNone = std::string_view::npos;
  size_t run_start = kNone;  // the run of lines gathered so far: [run_start, run_end)
  size_t run_end = 0;
  auto search_run = [&]() {
    bool go_on = true;
    pattern.for_each(subject.part(text.substr(run_start, run_end - run_start)), [&](const RegexMatch& m) {
      go_on = visit(m.shifted(run_start));
      return go_on;
    });
    return go_on;
  };
  for (size_t end : literals.ends(text)) {
    if (end == 0) continue;
    const size_t at = end - 1;
    if (run_start != kNone && at <= run_end) continue;  // on a line of the run
    const size_t before = text.rfind('\n', at);
    const size_t line_start = before == kNone ? 0 : before + 1;
    const size_t after = text.find('\n', at);
    const size_t line_end = after == kNone ? text.size() : after;
    if (run_start != kNone && line_start == run_end + 1) {
      run_end = line_end;
      continue;
    }
    if (run_start != kNone && !search_run()) return;
    run_start = line_start;
    run_end = line_end;
  }
  if (run_start != kNone) search_run();
}

// Successive matches of a pattern every match of which starts with one of a
// set of literals (found by `literals`): the pattern is tried at each place
// where one starts, from left to right, and only a match starting right
// there counts. The first place at or after the previous match's end that
// starts a match is where a search from that end finds its match, and the
// match found there is the same, so the same matches come out as from a
// search of the whole text. The pattern must not match the empty text.
template <class Visit>
void for_each_from_literal_starts(const Regex& pattern, const RegexSubject& subject,
                                  const LiteralPositions& literals, Visit&& visit) {
  size_t from = 0;
  for (size_t start : literals.starts(subject.text())) {
    if (start < from) continue;
    auto m = pattern.find_at(subject, start);
    if (!m) continue;
    if (!visit(*m)) return;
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
