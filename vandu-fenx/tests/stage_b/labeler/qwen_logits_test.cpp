// Half floats read exactly, and the greedy pick from the last logits row.
#include "stage_b/labeler/qwen_logits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/float16.h"

namespace fenx {
namespace {

// Half-float bit patterns, each named by the value the first test pairs it with, reused as logits
// in the greedy-pick rows.
constexpr uint16_t kOne = 0x3C00, kTwo = 0x4000, kMinusTwo = 0xC000, kNaN = 0x7E00, kInf = 0x7C00,
                   kMinusInf = 0xFC00;

TEST(HalfFloat, EveryKindOfValueConvertsExactly) {
  struct Row {
    uint16_t bits;
    float value;
  };
  const Row rows[] = {
      {0x0000, 0.0f},
      {kOne, 1.0f},
      {kMinusTwo, -2.0f},
      {0x3555, 0.333251953125f},
      {0x7BFF, 65504.0f},
      {0x0400, std::ldexp(1.0f, -14)},     // smallest normal
      {0x0001, std::ldexp(1.0f, -24)},     // smallest subnormal
      {0x03FF, std::ldexp(1023.0f, -24)},  // largest subnormal
      {0x8001, -std::ldexp(1.0f, -24)},
      {kInf, std::numeric_limits<float>::infinity()},
      {kMinusInf, -std::numeric_limits<float>::infinity()},
  };
  for (const Row& r : rows) EXPECT_EQ(half_to_float(r.bits), r.value) << std::hex << r.bits;
  // Negative zero compares equal to 0.0f, so the equality check cannot see its sign; signbit
  // checks that the sign bit survives the conversion.
  EXPECT_TRUE(std::signbit(half_to_float(0x8000)));
  EXPECT_EQ(half_to_float(0x8000), 0.0f);
  EXPECT_TRUE(std::isnan(half_to_float(kNaN)));
  // NaN never compares equal, so isnan is used; a second exponent-31 pattern with the sign bit set
  // must come out NaN as well.
  EXPECT_TRUE(std::isnan(half_to_float(0xFE01)));
}

// Walks all 65536 patterns, skipping the 2048 whose exponent is 31, and rebuilds each value from
// the bit layout: 0x3555 has exponent 13 and mantissa 341, giving 1365 × 2^(13 − 25) =
// 0.333251953125, the value listed in the first test.
TEST(HalfFloat, EveryFinitePatternMatchesItsDefinition) {
  // sign, 5 exponent bits (bias 15), 10 mantissa bits; exponent 0 is subnormal.
  for (uint32_t bits = 0; bits <= 0xFFFF; ++bits) {
    const uint32_t exponent = (bits >> 10) & 0x1F;
    if (exponent == 0x1F) continue;
    const float mantissa = static_cast<float>(bits & 0x3FF);
    // The normal branch scales 1024 + mantissa by 2^(exponent − 25), which equals (1 + mantissa /
    // 1024) × 2^(exponent − 15).
    const float magnitude = exponent == 0 ? std::ldexp(mantissa, -24)
                                          : std::ldexp(1024.0f + mantissa, static_cast<int>(exponent) - 25);
    const float expected = (bits & 0x8000) ? -magnitude : magnitude;
    // ASSERT stops at the first mismatch, so one wrong conversion reports one pattern instead of
    // thousands.
    ASSERT_EQ(half_to_float(static_cast<uint16_t>(bits)), expected) << std::hex << bits;
  }
}

// The top value at indices 1 and 3 must give 1, a NaN at index 0 must not become the best, and
// with no value that compares higher the pick stays at index 0.
TEST(GreedyPick, TiesKeepTheLowestIndexAndNaNNeverWins) {
  struct Row {
    std::string name;
    std::vector<uint16_t> logits;
    uint32_t expected;
  };
  const std::vector<Row> rows = {
      {"highest value", {kOne, kTwo, kMinusTwo}, 1},
      {"two equal highest", {kMinusTwo, kTwo, kOne, kTwo}, 1},
      {"NaN first", {kNaN, kOne, kMinusTwo}, 1},
      {"NaN after the best", {kOne, kNaN, kMinusTwo}, 0},
      {"all NaN", {kNaN, kNaN}, 0},
      {"only minus infinity", {kMinusInf, kMinusInf}, 0},
      {"infinity wins", {kTwo, kInf, kNaN}, 1},
      {"negative zero ties zero", {0x8000, 0x0000}, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(pick_greedy_token(r.logits.data(), r.logits.size()), r.expected) << r.name;
}

// For shape [1, 3, 5] and 15 values the last row starts at (3 − 1) × 5 = 10 and spans 5; other
// ranks, a zero middle dimension and a value count that is not the shape's product are rejected
// with the exact messages listed.
TEST(GreedyPick, OnlyThreeDimensionalLogitsAreScoredAtTheirLastRow) {
  auto row = last_logits_row({1, 3, 5}, 15);
  ASSERT_TRUE(row) << row.error();
  EXPECT_EQ(row->offset, 10u);
  EXPECT_EQ(row->width, 5u);

  struct Bad {
    std::vector<int64_t> shape;
    size_t count;
    std::string message;
  };
  const Bad bad[] = {
      {{1, 7}, 7, "unexpected logits shape [1, 7]"},
      {{1, 1, 2, 3}, 6, "unexpected logits shape [1, 1, 2, 3]"},
      {{}, 1, "unexpected logits shape []"},
      {{1, 0, 5}, 0, "logits have no row to score: shape [1, 0, 5]"},
      {{1, 2, 5}, 9, "logits hold 9 values, shape [1, 2, 5] needs 10"},
  };
  for (const Bad& b : bad) {
    auto result = last_logits_row(b.shape, b.count);
    ASSERT_FALSE(result) << b.message;
    EXPECT_EQ(result.error(), b.message);
  }
}

}  // namespace
}  // namespace fenx
