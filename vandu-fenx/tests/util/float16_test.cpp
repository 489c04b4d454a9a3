#include "util/float16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fenx {
namespace {

// Floats written as halves: exact values stay, others go to the nearest half
// with ties to even, out-of-range values become infinities.
TEST(Float16, FloatsRoundToTheNearestHalf) {
  struct Case {
    float value;
    uint16_t half;
  };
  const Case cases[] = {
      {0.0f, 0x0000},
      {-0.0f, 0x8000},
      {1.0f, 0x3C00},
      {-2.0f, 0xC000},
      {0.1f, 0x2E66},
      {65504.0f, 0x7BFF},  // the largest half
      {65520.0f, 0x7C00},  // half way past it: infinity
      {1e6f, 0x7C00},
      {-std::numeric_limits<float>::infinity(), 0xFC00},
      {6.103515625e-05f, 0x0400},          // the smallest normal half
      {5.9604644775390625e-08f, 0x0001},   // the smallest subnormal half
      {2.98023223876953125e-08f, 0x0000},  // half of it: ties to even, zero
      {1.0009765625f, 0x3C01},             // one step above 1
      {1.00048828125f, 0x3C00},            // half a step: ties to even, down
      {1.00146484375f, 0x3C02},            // one and a half steps: ties to even, up
  };
  for (const Case& c : cases) EXPECT_EQ(float_to_half(c.value), c.half) << c.value;
  EXPECT_TRUE(std::isnan(half_to_float(float_to_half(std::numeric_limits<float>::quiet_NaN()))));
}

TEST(Float16, EveryHalfSurvivesTheRoundTrip) {
  for (uint32_t bits = 0; bits <= 0xFFFF; ++bits) {
    const float value = half_to_float(static_cast<uint16_t>(bits));
    if (std::isnan(value)) continue;
    EXPECT_EQ(float_to_half(value), bits) << bits;
  }
}

}  // namespace
}  // namespace fenx
