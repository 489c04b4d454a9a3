#pragma once
// What a splitting step does with the parts of a text that matched.
#include <string>
#include <string_view>
#include <vector>

#include "pattern.h"
#include "util/result.h"

namespace fenx::tok {

enum class SplitBehavior { removed, isolated, merged_with_previous, merged_with_next, contiguous };

Result<SplitBehavior> parse_split_behavior(std::string_view name);

// Cuts text at the matches (sorted, non-overlapping) and appends the non-empty
// pieces to out. With invert the matches are the parts between them.
void split_text(std::string_view text, const std::vector<Span>& matches, SplitBehavior behavior, bool invert,
                std::vector<std::string>& out);

}  // namespace fenx::tok
