#pragma once
// The defaults of a tag-binding run, shared by the binding and the command
// line that documents them.
#include <cstdint>

namespace fenx {

// Cosine at or above which two tags are one facet.
inline constexpr float kDefaultTagThreshold = 0.85f;
// Emissions before a tag becomes a visible facet.
inline constexpr uint32_t kDefaultTagMinCount = 2;

}  // namespace fenx
