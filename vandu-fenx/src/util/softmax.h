#pragma once
// Turns scores into probabilities that sum to one.
#include <vector>

namespace fenx {

// Shifted by the maximum, so large scores cannot overflow; NaN never becomes
// the maximum. An empty list gives an empty list.
std::vector<float> softmax(const std::vector<float>& values);

}  // namespace fenx
