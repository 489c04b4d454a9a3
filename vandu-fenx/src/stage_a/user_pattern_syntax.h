#pragma once
// The subset of regular-expression syntax that user rules may use. The engine
// understands more (look-around, back-references, recursion, verbs, atomic
// groups...); those constructs either defeat the bounded-time matching that a
// rule file must not be able to break, or are not part of the rule language,
// so a pattern that uses one is refused before it is ever matched.
#include <cstddef>
#include <string_view>

#include "util/result.h"

namespace fenx {

// Groups, repetitions and bracketed classes may nest this deep.
inline constexpr size_t kUserPatternNestLimit = 250;

// Checks a pattern that the engine has already compiled (so it is well
// formed): refuses the constructs outside the rule language and patterns
// nested deeper than kUserPatternNestLimit. The message names the construct
// and its byte offset.
Status check_user_pattern_syntax(std::string_view pattern);

}  // namespace fenx
