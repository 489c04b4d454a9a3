#pragma once
// A regular expression written by a user, compiled for user rules. Such a
// pattern is outside input: it is held to the rule language (no look-around,
// back-references, recursion, verbs...), to a nesting and a compiled-size
// limit, and every search of it runs under a work budget proportional to the
// text, so that no pattern can stall an item however it backtracks.
#include <cstddef>
#include <string>
#include <string_view>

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

  // True when the pattern matches anywhere in `text`. A search that exhausts
  // its budget counts as no match.
  bool matches(std::string_view text) const;

 private:
  UserPattern(std::string text, Regex search) : text_(std::move(text)), search_(std::move(search)) {}

  std::string text_;
  // The pattern behind a lazy prefix, anchored at the start of the text, so
  // that one engine call (and one budget) covers every start position.
  Regex search_;
};

}  // namespace fenx
