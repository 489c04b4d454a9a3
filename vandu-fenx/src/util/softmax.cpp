#include "util/softmax.h"

#include <cmath>
#include <limits>

namespace fenx {

namespace {
// Keeps the division finite when every exponential underflows.
constexpr float kMinDivisor = 1e-12f;
}  // namespace

std::vector<float> softmax(const std::vector<float>& values) {
  float max = -std::numeric_limits<float>::infinity();
  for (float v : values)
    if (v > max) max = v;
  std::vector<float> result;
  result.reserve(values.size());
  float sum = 0.0f;
  for (float v : values) {
    float e = std::exp(v - max);
    result.push_back(e);
    sum += e;
  }
  float divisor = sum > kMinDivisor ? sum : kMinDivisor;
  for (float& e : result) e /= divisor;
  return result;
}

}  // namespace fenx
