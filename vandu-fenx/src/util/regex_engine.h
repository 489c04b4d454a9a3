#pragma once
// The regular-expression engine of fenx: a thin, immutable wrapper over PCRE2.
//
// Semantics every pattern gets:
//   - UTF-8 text, Unicode-aware \d \w \s \b and case folding (UTF + UCP);
//   - `$` without (?m) only at the very end of the text (DOLLAR_ENDONLY), and a
//     line feed is the only line end, so a carriage return is an ordinary character;
//   - inline flags (?i) (?m) (?s) (?x), lazy quantifiers, leftmost-first alternation;
//   - invalid UTF-8 in a subject never fails a search: matches simply do not
//     cross the invalid bytes;
//   - spans are byte offsets into the subject;
//   - every search is bounded by backtracking, depth and heap limits. A search
//     that runs into them reports "no match" from that point on, so hostile
//     input costs bounded time instead of hanging the item.
//
// A Regex is cheap to copy (the compiled code is shared) and may be used from
// any thread at once: per-thread scratch (match data, JIT stack) is kept
// internally.
//
// Fixed patterns of the program are held in a SharedRegex, which compiles on
// first use, exactly once even under concurrent first use, and aborts the
// process when its text does not compile (a programming error).
//
// Patterns written by users compile through the same call with
// RegexOptions::user_pattern(max_bytes, max_nesting): it rejects look-around,
// back-references, subroutine calls and recursion, conditionals, callouts and
// (*VERB) constructs before compiling, refuses patterns nested deeper than the
// limit (groups and classes) and compiled programs larger than the limit. The
// error text is the one to show after "ignored: ".
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/narrow_text.h"
#include "util/result.h"

namespace fenx {

// How a bounded search ended: a limit reached means the engine could not
// decide, which callers must not take for "no match".
enum class SearchOutcome { match, no_match, gave_up };

// Half-open byte range [start, end) in a subject.
struct Span {
  size_t start = 0;
  size_t end = 0;
  size_t size() const { return end - start; }
  bool empty() const { return start == end; }
  std::string_view of(std::string_view subject) const { return subject.substr(start, end - start); }
  bool operator==(const Span&) const = default;
};

struct RegexOptions {
  // Restrictions for patterns that come from outside the program.
  bool forbid_nonregular = false;  // look-around, back-references, recursion, ...
  size_t max_compiled_bytes = 0;   // 0: no limit
  uint32_t max_nesting = 0;        // 0: the engine's own default
  // Run an all-ASCII pattern in byte mode on all-ASCII subjects (same
  // results, faster). Off only to compare the two modes.
  bool ascii_fast_path = true;

  static RegexOptions user_pattern(size_t max_compiled_bytes, uint32_t max_nesting) {
    return RegexOptions{true, max_compiled_bytes, max_nesting, true};
  }
};

// The classes the engine's Unicode mode gives a character outside ASCII
// (nothing for code points beyond Unicode).
WideCharClass wide_char_class(char32_t c);

// A subject text with what is known about it. An all-ASCII text lets a
// pattern of ASCII characters run in the engine's byte mode, where
// Unicode-aware and ASCII classes agree and the engine can skip ahead to
// possible starts. Another text may carry its narrowed form (see
// narrow_text.h), on which such a pattern runs in byte mode too. Callers
// that search one text many times prepare it once.
class RegexSubject {
 public:
  RegexSubject() = default;
  static RegexSubject of(std::string_view text);
  // For a text whose ASCII test the caller has made already.
  static RegexSubject known(std::string_view text, bool ascii) { return RegexSubject(text, ascii); }
  // As `known`, with the narrowed form of a text that is not all ASCII
  // where it can be made.
  static RegexSubject narrowed(std::string_view text, bool ascii);
  // The same, testing the text for ASCII itself.
  static RegexSubject narrowed(std::string_view text) { return narrowed(text, of(text).ascii()); }

  std::string_view text() const { return text_; }
  bool ascii() const { return ascii_; }
  // The narrowed form of the subject, or nullptr; `origin` is where the
  // subject starts in the text the form was made of, [begin, end) the
  // subject's bytes in it.
  struct NarrowPart {
    const NarrowText* narrow = nullptr;
    size_t origin = 0;
    size_t begin = 0;
    size_t end = 0;
    std::string_view bytes() const { return std::string_view(narrow->bytes).substr(begin, end - begin); }
    // Offsets in the subject from offsets in bytes() and back.
    size_t subject_offset(size_t narrow_index) const {
      return narrow->text_offset(begin + narrow_index) - origin;
    }
    // As subject_offset, for indexes asked in increasing order.
    size_t subject_offset(size_t narrow_index, NarrowOffsetCursor& cursor) const {
      return cursor.text_offset(begin + narrow_index) - origin;
    }
    size_t narrow_index(size_t subject_offset) const {
      return narrow->narrow_offset(origin + subject_offset) - begin;
    }
  };
  std::optional<NarrowPart> narrow_part() const;
  // A part of the text: a part of an all-ASCII text is all-ASCII too, and a
  // part that lies inside a narrowed text keeps its narrowed form. Any
  // other view (a copy the caller made) is taken as ASCII when the text is.
  RegexSubject part(std::string_view inside) const;

 private:
  RegexSubject(std::string_view text, bool ascii) : text_(text), ascii_(ascii) {}
  std::string_view text_;
  bool ascii_ = false;
  std::shared_ptr<const NarrowText> narrow_;
  size_t origin_ = 0;  // where text_ starts in the narrowed text's original
};

// One match: its span and the spans of its first capture groups.
class RegexMatch {
 public:
  static constexpr size_t kKeptGroups = 9;

  Span span() const { return spans_[0]; }
  size_t start() const { return spans_[0].start; }
  size_t end() const { return spans_[0].end; }
  // Group i (1-based); nothing when it took no part in the match or lies
  // beyond the kept groups.
  std::optional<Span> group(size_t i) const {
    if (i > kKeptGroups || (present_ & (1u << i)) == 0) return std::nullopt;
    return spans_[i];
  }
  // The same match in a text that holds the searched one from `offset` on.
  RegexMatch shifted(size_t offset) const {
    RegexMatch out = *this;
    for (Span& span : out.spans_) span = Span{span.start + offset, span.end + offset};
    return out;
  }

 private:
  friend class Regex;
  std::array<Span, kKeptGroups + 1> spans_{};
  uint32_t present_ = 0;  // bit i: group i took part
};

class Regex {
 public:
  // Compiles a pattern; the error is the engine's message (with the offset
  // where it applies) or the text of a violated restriction.
  static Result<Regex> compile(std::string_view pattern, const RegexOptions& options = {});
  // Compiles one of the program's own patterns. Such a pattern not compiling
  // is a programming error the tests catch, so the process stops with the
  // engine's message rather than carry an error value nobody can act on.
  static Regex compile_builtin(const char* pattern);

  // True when the pattern matches anywhere in text.
  bool is_match(std::string_view text) const;
  bool is_match(const RegexSubject& subject) const;
  // As is_match, but the backtracking limit of this one search is
  // `match_limit` instead of the fixed one. For patterns anchored at the start
  // of the text the limit then bounds the work of the whole search, not of
  // each start position.
  bool is_match_within(std::string_view text, uint32_t match_limit) const;
  // As is_match_within, telling a search cut short by a limit apart.
  SearchOutcome search_within(std::string_view text, uint32_t match_limit) const;
  // The leftmost-first match that starts at or after byte `from`.
  std::optional<RegexMatch> find(std::string_view text, size_t from = 0) const;
  std::optional<RegexMatch> find(const RegexSubject& subject, size_t from = 0) const;
  // The match that starts right at byte `at`, if there is one: the match a
  // search from `at` finds when it starts there. The engine tries only that
  // start, with a form of the pattern compiled anchored (made on first use);
  // for callers that know where a match can start.
  std::optional<RegexMatch> find_at(const RegexSubject& subject, size_t at) const;
  // Successive non-overlapping matches from left to right. An empty match
  // right where the previous match ended is skipped.
  std::vector<RegexMatch> find_all(std::string_view text) const;
  size_t count(std::string_view text) const;
  size_t count(const RegexSubject& subject) const;
  // The count, but no higher than `cap`: the search stops at the cap-th match.
  size_t count_up_to(const RegexSubject& subject, size_t cap) const;

  // Calls visit(const RegexMatch&) for each successive match; visit returns
  // false to stop early.
  template <class Visit>
  void for_each(std::string_view text, Visit&& visit) const {
    for_each(RegexSubject::of(text), visit);
  }
  template <class Visit>
  void for_each(const RegexSubject& subject, Visit&& visit) const {
    size_t from = 0;
    std::optional<size_t> last_end;
    while (auto m = next_match(subject, from, last_end, true)) {
      if (!visit(*m)) return;
      last_end = m->end();
      from = m->end();
    }
  }

  const std::string& pattern() const;
  uint32_t capture_count() const;

  struct Code;

 private:
  explicit Regex(std::shared_ptr<const Code> code) : code_(std::move(code)) {}

  // One engine call; fills out (with groups when asked) and returns true on a match.
  bool search(const RegexSubject& subject, size_t from, RegexMatch& out, bool with_groups) const;
  // The engine's return code: positive on a match, PCRE2's negative codes else.
  // `anchored`: only a match that starts at `from`.
  int engine_search(const RegexSubject& subject, size_t from, RegexMatch& out, bool with_groups,
                    bool anchored = false) const;
  // engine_search, counted into the thread's profile when one is set (see
  // regex_profile.h).
  int counted_search(const RegexSubject& subject, size_t from, RegexMatch& out, bool with_groups,
                     bool anchored = false) const;
  // The search on the narrowed form of a subject, spans mapped back.
  int narrow_search(const RegexSubject::NarrowPart& narrow, size_t from, RegexMatch& out, bool with_groups,
                    bool anchored) const;
  // The next match of an iteration from `from`, skipping an empty match at
  // last_end.
  std::optional<RegexMatch> next_match(const RegexSubject& subject, size_t from,
                                       const std::optional<size_t>& last_end, bool with_groups) const;

  std::shared_ptr<const Code> code_;
};

// A fixed pattern of the program, compiled once on first use.
class SharedRegex {
 public:
  constexpr explicit SharedRegex(const char* pattern) : pattern_(pattern) {}
  SharedRegex(const SharedRegex&) = delete;
  SharedRegex& operator=(const SharedRegex&) = delete;

  const Regex& get() const;
  const Regex* operator->() const { return &get(); }
  const char* text() const { return pattern_; }

 private:
  const char* pattern_;
  // Set once the pattern is made: the detectors ask for their patterns
  // hundreds of times per text, and a call_once costs a call into the
  // thread library each time.
  mutable std::atomic<bool> made_{false};
  mutable std::once_flag once_;
  mutable std::optional<Regex> regex_;
};

}  // namespace fenx
