#pragma once
// Suggests the known name closest to a mistyped one, for the parser's tips.
#include <optional>
#include <string_view>
#include <vector>

namespace fenx {

// Jaro similarity of two byte strings, in [0, 1].
double jaro_similarity(std::string_view a, std::string_view b);

// The candidate most similar to `typed`, when its similarity exceeds 0.7.
std::optional<std::string_view> most_similar_name(std::string_view typed,
                                                  const std::vector<std::string_view>& candidates);

}  // namespace fenx
