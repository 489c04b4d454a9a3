#pragma once
// Hand-written searches for the two e-mail address patterns, on all-ASCII
// texts and on the narrowed form of other texts (see util/narrow_text.h),
// where the stand-ins of word characters count for word boundaries. Each
// gives its pattern's answer there:
//   - next_email_match: the leftmost match at or after `from` of the
//     personal-data pattern
//     [A-Za-z0-9._%+-]+(?:'[A-Za-z0-9._%+-]+)*@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}
//     (an apostrophe may stand inside the local part: o'brien@example.ie)
//   - has_email_word: whether the text-tag pattern, [A-Za-z0-9._%+-]+@...
//     with \b at both ends, matches anywhere.
// An address hangs on its at sign: neither the local part nor the domain
// holds one, so each at sign is judged on its own, the local part being the
// run of local bytes right before it.
#include <cstddef>
#include <optional>
#include <string_view>

#include "util/regex_engine.h"

namespace fenx {

std::optional<Span> next_email_match(std::string_view narrow_text, size_t from);
bool has_email_word(std::string_view narrow_text);

}  // namespace fenx
