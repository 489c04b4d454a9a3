#pragma once
// A regular expression written by a user, compiled for user rules. Such a
// pattern is outside input: it is held to the rule language (no look-around,
// back-references, recursion, verbs...), to a nesting and a compiled-size
// limit, and must answer in time linear in the text.
//
// The backtracking engine is the definition of what a pattern means. Where
// the linear-time engine gives the same answer for a pattern and a text it
// decides alone: in byte mode on all-ASCII texts, in Unicode mode on other
// texts, never for an end anchor on a text that ends with a line feed.
// Everything else runs in the backtracking engine under a work budget
// proportional to the text; a search that exhausts it reports so, and is
// never taken for "no match" in silence.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "util/linear_regex.h"
#include "util/regex_engine.h"
#include "util/result.h"

namespace fenx {

inline constexpr size_t kUserPatternMaxCompiledBytes = 10'485'760;

class UserPattern {
 public:
  // The error is the engine's message, or the text of the limit or the
  // construct that refused the pattern.
  static Result<UserPattern> compile(std::string_view pattern);

  // The pattern as written.
  const std::string& text() const { return text_; }

  // Whether the pattern matches anywhere in `text`; gave_up when only the
  // budgeted backtracking search could decide and it ran out.
  SearchOutcome search(std::string_view text) const;

 private:
  UserPattern(std::string text, Regex search) : text_(std::move(text)), search_(std::move(search)) {}

  // The linear-time engine that decides this text, or null.
  const LinearRegex* linear_for(std::string_view text, bool ascii) const;

  std::string text_;
  // The pattern behind a lazy prefix, anchored at the start of the text, so
  // that one engine call (and one budget) covers every start position.
  Regex search_;
  std::optional<LinearRegex> ascii_;
  std::optional<LinearRegex> unicode_;
  bool end_anchor_ = false;  // holds `$` or `\Z`
};

}  // namespace fenx
