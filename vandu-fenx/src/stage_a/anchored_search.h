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
#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "stage_a/pattern_gates.h"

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
// every match of which holds one of a set of literals (a gate's, ending at
// `literal_ends`, ascending): only the lines holding one are searched, each
// run of such lines that follow one another as one subject of its own,
// matches shifted back into the text. The same matches come out as from a
// search of the whole text: none crosses a line, a run's first character
// follows a line feed or the text's start and its last precedes a line feed
// or the text's end, which every assertion of such a pattern (\b, a
// lookahead that needs a character) reads alike. Each line is found once,
// from its first literal, and searched once; a run is one engine call, not
// one a line, which on a text whose every line holds a literal was most of
// the cost.
// The runs of lines that for_each_on_literal_lines searches: search(part,
// offset) for each, `part` the run as a subject of its own and `offset`
// where it starts in the text; search returns false to stop.
template <class Search>
void for_each_literal_line_run(const RegexSubject& subject, const std::vector<size_t>& literal_ends,
                               Search&& search) {
  std::string_view text = subject.text();
  constexpr size_t kNone = std::string_view::npos;
  size_t run_start = kNone;  // the run of lines gathered so far: [run_start, run_end)
  size_t run_end = 0;
  auto search_run = [&]() {
    return search(subject.part(text.substr(run_start, run_end - run_start)), run_start);
  };
  for (size_t end : literal_ends) {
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

template <class Visit>
void for_each_on_literal_lines(const Regex& pattern, const RegexSubject& subject,
                               const std::vector<size_t>& literal_ends, Visit&& visit) {
  for_each_literal_line_run(subject, literal_ends, [&](const RegexSubject& part, size_t offset) {
    bool go_on = true;
    pattern.for_each(part, [&](const RegexMatch& m) {
      go_on = visit(m.shifted(offset));
      return go_on;
    });
    return go_on;
  });
}

// Successive matches of a pattern every match of which holds one of a set of
// literals between `offset.min` and `offset.max` bytes after its start (both
// 0: it starts with one), given the places where those literals start,
// ascending: the pattern is tried at each place that puts one of them at
// such a distance, from left to right, each place once, and only a match
// starting right there counts. The first place at or after the previous
// match's end that starts a match is where a search from that end finds its
// match, and the match found there is the same, so the same matches come out
// as from a search of the whole text. A place inside a character (a UTF-8
// continuation byte) starts no match and is not tried. The pattern must not
// match the empty text.
template <class Visit>
void for_each_from_starts(const Regex& pattern, const RegexSubject& subject,
                          const std::vector<size_t>& literal_starts, GateSpec::Offset offset, Visit&& visit) {
  std::string_view text = subject.text();
  size_t untried = 0;  // places before this were tried, or lie inside a match
  for (size_t literal : literal_starts) {
    if (literal < offset.min) continue;
    const size_t last = literal - offset.min;
    for (size_t at = std::max(untried, literal >= offset.max ? literal - offset.max : 0); at <= last; ++at) {
      if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
      auto m = pattern.find_at(subject, at);
      if (!m) continue;
      if (!visit(*m)) return;
      untried = m->end();
      at = std::max(at, m->end() - 1);
    }
    untried = std::max(untried, last + 1);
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
