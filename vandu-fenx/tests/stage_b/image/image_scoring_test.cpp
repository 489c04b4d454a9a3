/*
 * Unit tests for the image stage's pure steps: resize planning, pixel preprocessing into channel
 * planes, tower logits from embeddings, and judging logits against a prompt bank. Preprocessing
 * scales the shorter side to the target and centre-crops a square. It then writes three
 * channel-major planes normalised by per-channel constants. The judging tests build small
 * PromptBanks whose category rows, tag ranges and background range index into the logits vector.
 * They check votes, caps, NaN handling, tag thresholds and the size check.
 */
#include "stage_b/image/image_scoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fenx {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Repeats the pixel's bytes width × height times, so the pixel must have one entry per channel of
// the layout: 3 for rgb8, 4 for rgba8, 1 for gray8. The size_t cast keeps width × height from
// overflowing 32 bits.
DecodedImage solid(uint32_t width, uint32_t height, PixelLayout layout, std::vector<uint8_t> pixel) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.layout = layout;
  for (size_t i = 0; i < size_t{width} * height; ++i)
    image.pixels.insert(image.pixels.end(), pixel.begin(), pixel.end());
  return image;
}

TEST(ClipResizePlan, ShorterSideBecomesTheSideAndTheCropIsCentred) {
  struct Case {
    uint32_t w, h, side;
    ClipResizePlan plan;
  };
  // Worked cases: 300 × 200 at 224 scales to 336 × 224, with crop_x (336 − 224) / 2 = 56. 641 ×
  // 480 gives 641 · 224 / 480 ≈ 299.1, so width 299 and crop_x 37 from 37.5 rounded down. A 0 × 0
  // image plans a plain side-by-side square.
  const std::vector<Case> cases = {
      {1000, 500, 256, {512, 256, 128, 0}}, {500, 1000, 256, {256, 512, 0, 128}},
      {1, 1, 256, {256, 256, 0, 0}},        {256, 256, 256, {256, 256, 0, 0}},
      {300, 200, 224, {336, 224, 56, 0}},   {5, 2, 3, {8, 3, 2, 0}},  // 7.5 rounds away from zero
      {0, 0, 224, {224, 224, 0, 0}},        {641, 480, 224, {299, 224, 37, 0}},
  };
  for (const Case& c : cases) {
    const ClipResizePlan plan = clip_resize_plan(c.w, c.h, c.side);
    EXPECT_EQ(plan.width, c.plan.width) << c.w << "x" << c.h;
    EXPECT_EQ(plan.height, c.plan.height) << c.w << "x" << c.h;
    EXPECT_EQ(plan.crop_x, c.plan.crop_x) << c.w << "x" << c.h;
    EXPECT_EQ(plan.crop_y, c.plan.crop_y) << c.w << "x" << c.h;
  }
}

TEST(PreprocessClipImage, CropsTheCentreOfAWideImageIntoPlanes) {
  // Red rises from 0 at the left edge to 255 at the right; blue is the mirror.
  DecodedImage image;
  image.width = 1000;
  image.height = 500;
  image.layout = PixelLayout::rgb8;
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      const auto red = static_cast<uint8_t>(std::lround(x * 255.0 / 999.0));
      image.pixels.insert(image.pixels.end(), {red, 7, static_cast<uint8_t>(255 - red)});
    }
  }
  // 1000 × 500 at 256 plans 512 × 256 with crop_x 128, so the crop spans 128/512 = 0.25 to 0.75 of
  // the width. kNoShift and kUnitScale leave each value at byte / 255.
  auto planes = preprocess_clip_image(image, 256, kNoShift, kUnitScale);
  ASSERT_TRUE(planes) << planes.error();
  const size_t area = 256 * 256;
  ASSERT_EQ(planes->size(), 3 * area);
  // The crop starts a quarter of the way in and ends three quarters in.
  const float tolerance = 2.0f / 255.0f;
  // Plane index is channel · area + row · 256 + column; 0 and 255 are the first and last columns
  // of the red plane's top row.
  EXPECT_NEAR((*planes)[0], 0.25f, tolerance);
  EXPECT_NEAR((*planes)[255], 0.75f, tolerance);
  EXPECT_NEAR((*planes)[255 * 256], 0.25f, tolerance);  // first column of the last row
  // The green plane starts at area and is a constant 7 / 255 everywhere.
  EXPECT_NEAR((*planes)[area + 100], 7.0f / 255.0f, tolerance);
  EXPECT_NEAR((*planes)[2 * area], 0.75f, tolerance);
}

TEST(PreprocessClipImage, ChannelValuesAndConstants) {
  struct Case {
    const char* what;
    DecodedImage image;
    ChannelConstants means, stds;
    std::array<float, 3> expected;
  };
  // Expected values follow (byte / 255 − mean) / std per channel. For the CLIP case, red is (1 −
  // 0.48145466) / 0.26862954.
  const std::vector<Case> cases = {
      {"one pixel",
       solid(1, 1, PixelLayout::rgb8, {10, 20, 30}),
       kNoShift,
       kUnitScale,
       {10 / 255.0f, 20 / 255.0f, 30 / 255.0f}},
      {"alpha dropped, not blended",
       solid(3, 2, PixelLayout::rgba8, {200, 100, 50, 0}),
       kNoShift,
       kUnitScale,
       {200 / 255.0f, 100 / 255.0f, 50 / 255.0f}},
      {"gray spread", solid(2, 2, PixelLayout::gray8, {51}), kNoShift, kUnitScale, {0.2f, 0.2f, 0.2f}},
      {"CLIP constants",
       solid(4, 4, PixelLayout::rgb8, {255, 0, 0}),
       kClipMeans,
       kClipStds,
       {(1.0f - 0.48145466f) / 0.26862954f, -0.4578275f / 0.26130258f, -0.40821073f / 0.27577711f}},
  };
  for (const Case& c : cases) {
    auto planes = preprocess_clip_image(c.image, 224, c.means, c.stds);
    ASSERT_TRUE(planes) << c.what << ": " << planes.error();
    const size_t area = 224 * 224;
    ASSERT_EQ(planes->size(), 3 * area) << c.what;
    for (size_t channel = 0; channel < 3; ++channel) {
      // Only the first and last pixel of each plane are compared; the images are solid, so both
      // must equal the expected value.
      EXPECT_NEAR((*planes)[channel * area], c.expected[channel], 1e-5f) << c.what << " channel " << channel;
      EXPECT_NEAR((*planes)[channel * area + area - 1], c.expected[channel], 1e-5f) << c.what;
    }
  }
}

TEST(PreprocessClipImage, AnImageTooThinToScaleIsAnErrorNotACrash) {
  // Scaling the 1-pixel height to 256 would need a width of 400000 · 256. Preprocessing must
  // refuse this with an error rather than allocate or crash.
  const DecodedImage thin = solid(400'000, 1, PixelLayout::gray8, {9});
  auto planes = preprocess_clip_image(thin, 256, kNoShift, kUnitScale);
  ASSERT_FALSE(planes);
  EXPECT_EQ(planes.error().rfind("image too large to scale: ", 0), 0u) << planes.error();
  // An empty image is also an error.
  EXPECT_FALSE(preprocess_clip_image(DecodedImage{}, 256, kNoShift, kUnitScale));
}

TEST(VisionTowerLogits, HundredTimesTheDotOverTheShorterLength) {
  const std::vector<float> rows = {1, 0, 0, 0.6f, 0.8f, 0, 0, 0, 1};
  struct Case {
    std::vector<float> image;
    std::vector<float> logits;
  };
  // An image vector shorter than the rows: only its length counts.
  const std::vector<Case> cases = {{{0.6f, 0.8f, 0}, {60, 100, 0}}, {{1}, {100, 60, 0}}};
  for (const Case& c : cases) {
    const std::vector<float> logits = vision_tower_logits(rows, 3, c.image);
    ASSERT_EQ(logits.size(), c.logits.size());
    for (size_t i = 0; i < logits.size(); ++i) EXPECT_NEAR(logits[i], c.logits[i], 1e-4f) << i;
  }
  // A dimension of 0 gives no logits.
  EXPECT_TRUE(vision_tower_logits(rows, 0, {1}).empty());
}

// Category rows a, b, a, c, d; tags people, animal, empty; background rows.
PromptBank judging_bank() {
  // Rows 0–4 are categories, 5 is people, 6–7 are animal, and the empty tag's range [8,8) holds
  // nothing. Background is rows 8–9. The 10 prompts set how many logits judging expects.
  PromptBank bank;
  bank.category_rows = {{"a", "a1"}, {"b", "b1"}, {"a", "a2"}, {"c", "c1"}, {"d", "d1"}};
  bank.tag_ranges = {{"people", {5, 6}}, {"animal", {6, 8}}, {"empty", {8, 8}}};
  bank.background_range = {8, 10};
  bank.prompts.resize(10);
  return bank;
}

TEST(JudgePromptLogits, VotesSumCategoryProbabilitiesInFirstAppearanceOrder) {
  PromptBank bank = judging_bank();
  // Probabilities 0.012 (a), 0.948 (b), 0.012 (a), 0.014 (c), 0.014 (d): logits are their logarithms.
  std::vector<float> logits = {std::log(0.012f),
                               std::log(0.948f),
                               std::log(0.012f),
                               std::log(0.014f),
                               std::log(0.014f),
                               0,
                               0,
                               0,
                               0,
                               0};
  auto verdict = judge_prompt_logits(bank, logits);
  ASSERT_TRUE(verdict) << verdict.error();
  ASSERT_EQ(verdict->votes.size(), 2u);
  EXPECT_EQ(verdict->votes[0].category, "a");
  EXPECT_NEAR(verdict->votes[0].score, 0.024f, 1e-6f);
  EXPECT_EQ(verdict->votes[0].note, "clip:a");
  EXPECT_EQ(verdict->votes[0].stage, Stage::b_image);
  EXPECT_EQ(verdict->votes[1].category, "b");
  EXPECT_EQ(verdict->votes[1].score, 0.92f);  // capped
}

TEST(JudgePromptLogits, ACategoryWhoseSumIsNotANumberGetsNoVote) {
  PromptBank bank = judging_bank();
  std::vector<float> logits(10, 0.0f);
  // The other categories still get finite scores, and the NaN category is left out of the votes.
  logits[3] = kNaN;  // the only row of "c"
  auto verdict = judge_prompt_logits(bank, logits);
  ASSERT_TRUE(verdict) << verdict.error();
  std::vector<std::string> voted;
  for (const Signal& vote : verdict->votes) {
    voted.push_back(vote.category);
    EXPECT_FALSE(std::isnan(vote.score)) << vote.category;
  }
  EXPECT_EQ(voted, (std::vector<std::string>{"a", "b", "d"}));
}

TEST(JudgePromptLogits, ThreeSmallProbabilitiesMakeOneVote) {
  PromptBank bank;
  bank.category_rows = {{"x", "1"}, {"x", "2"}, {"x", "3"}, {"y", "4"}};
  bank.prompts.resize(4);
  // An empty background range and no tag ranges, so no tag can be decided.
  bank.background_range = {4, 4};
  auto verdict =
      judge_prompt_logits(bank, {std::log(0.01f), std::log(0.01f), std::log(0.01f), std::log(0.97f)});
  ASSERT_TRUE(verdict) << verdict.error();
  ASSERT_EQ(verdict->votes.size(), 2u);
  EXPECT_NEAR(verdict->votes[0].score, 0.03f, 1e-6f);
  EXPECT_EQ(verdict->votes[1].score, 0.92f);
  EXPECT_TRUE(verdict->tags.empty());
}

TEST(JudgePromptLogits, TagDecisions) {
  struct Case {
    const char* what;
    float threshold;
    float people, animal_best, background_best;
    std::vector<std::string> kept;
  };
  // Built-in threshold 0.6 at temperature 10: a tag needs a lead of 10 ln 1.5 = 4.05 logits.
  const std::vector<Case> cases = {
      {"lead of 4.1 keeps, 4.0 does not", 0.6f, 24.1f, 24.0f, 20.0f, {"people"}},
      {"animal far ahead drops people", 0.6f, 30.0f, 34.0f, 20.0f, {"animal"}},
      {"animal just short of the margin", 0.6f, 30.0f, 33.9f, 20.0f, {"people", "animal"}},
      {"NaN background rows are skipped", 0.6f, 24.1f, 0.0f, kNaN, {"people"}},
      {"an empty tag passes only a threshold of 0",
       0.0f,
       -40.0f,
       -100.0f,
       20.0f,
       {"people", "animal", "empty"}},
  };
  for (const Case& c : cases) {
    PromptBank bank = judging_bank();
    bank.threshold = c.threshold;
    bank.temperature = 10.0f;
    // Row 7 is fixed low, so animal's best logit is row 6. The background best is the larger of
    // row 8 and row 9's fixed 20.
    std::vector<float> logits = {0, 0, 0, 0, 0, c.people, c.animal_best, -50.0f, c.background_best, 20.0f};
    auto verdict = judge_prompt_logits(bank, logits);
    ASSERT_TRUE(verdict) << c.what << ": " << verdict.error();
    EXPECT_EQ(verdict->tags, c.kept) << c.what;
  }
}

TEST(JudgePromptLogits, NoBackgroundRowsNoTags) {
  PromptBank bank = judging_bank();
  // An empty background range means no tags, even at threshold 0 with every logit equal.
  bank.background_range = {10, 10};
  bank.threshold = 0.0f;
  auto verdict = judge_prompt_logits(bank, std::vector<float>(10, 50.0f));
  ASSERT_TRUE(verdict) << verdict.error();
  EXPECT_TRUE(verdict->tags.empty());
  EXPECT_FALSE(verdict->votes.empty());
}

TEST(JudgePromptLogits, PeopleTwiceAreBothRemoved) {
  PromptBank bank = judging_bank();
  bank.tag_ranges = {{"people", {5, 6}}, {"animal", {6, 7}}, {"people", {7, 8}}};
  // The later "people" (row 7) is the one compared with "animal".
  auto verdict = judge_prompt_logits(bank, {0, 0, 0, 0, 0, 40.0f, 40.0f, 35.0f, 0, 0});
  ASSERT_TRUE(verdict) << verdict.error();
  EXPECT_EQ(verdict->tags, std::vector<std::string>{"animal"});
}

TEST(JudgePromptLogits, TooFewLogitsForTheBankIsAnError) {
  // Nine logits for a bank of ten prompts is refused with a message giving both counts.
  auto verdict = judge_prompt_logits(judging_bank(), std::vector<float>(9, 0.0f));
  ASSERT_FALSE(verdict);
  EXPECT_EQ(verdict.error(), "image model gave 9 scores for 10 prompt rows");
}

}  // namespace
}  // namespace fenx
