// The vision encoder's input (sizes, patch layout, values), the encoder run
// on a stand-in model, and the three-row rotary positions.
#include "stage_b/labeler/qwen_vision.h"

#include <gtest/gtest.h>

#include "models/onnx_runtime.h"
#include "qwen_test_models.h"
#include "stage_b/labeler/qwen_image_input.h"
#include "temp_dir.h"

namespace fenx {
namespace {

// Builds an rgb8 image whose every byte is `value`; size_t{width} makes the byte count multiply in
// size_t.
DecodedImage filled_rgb(uint32_t width, uint32_t height, uint8_t value) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.layout = PixelLayout::rgb8;
  image.pixels.assign(size_t{width} * height * 3, value);
  return image;
}

// Each row's patch count is (new_width / 16) × (new_height / 16), e.g. 512 × 384 gives 32 × 24 =
// 768; every listed side is a multiple of 32.
TEST(QwenImageInput, ResizedSizesPatchesAndTokens) {
  struct Row {
    uint32_t width, height;
    uint64_t new_width, new_height;
    size_t patches;
  };
  const Row rows[] = {
      {640, 480, 512, 384, 768},    // scale about 0.808
      {1920, 1080, 608, 320, 760},  // 1080 x scale / 32 is exactly 10.5: halves go to even
      {80, 80, 64, 64, 16},         // 2.5 tokens round down to 2
      {112, 112, 128, 128, 64},     // 3.5 tokens round up to 4
      {448, 448, 448, 448, 784},    // exactly the budget: kept
      {10, 10, 32, 32, 4},          // at least one token a side
      {3000, 100, 2464, 96, 924},   // rounding may exceed the budget
      {0, 0, 32, 32, 4},            // a side of 0 counts as 1
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
    const QwenImageSize size = qwen_resized_size(r.width, r.height, kLabelerPixelBudget);
    EXPECT_EQ(size.width, r.new_width);
    EXPECT_EQ(size.height, r.new_height);
    auto patches = qwen_patches(filled_rgb(r.width, r.height, 128), kLabelerPixelBudget);
    ASSERT_TRUE(patches) << patches.error();
    EXPECT_EQ(patches->patch_columns, r.new_width / 16);
    EXPECT_EQ(patches->patch_rows, r.new_height / 16);
    EXPECT_EQ(patches->patch_count(), r.patches);
    // Each patch holds 1536 floats: 3 channels × 2 frames × 16 × 16 pixels, the layout the next
    // test indexes.
    EXPECT_EQ(patches->pixel_values.size(), r.patches * 1536);
  }
}

TEST(QwenImageInput, PatchesRunWindowByWindowInChannelFrameRowColumnOrder) {
  // 64 x 64 needs no resize: 2 x 2 windows of 2 x 2 patches. Red encodes x,
  // green y and blue the sum, so every value tells where it was taken.
  DecodedImage image = filled_rgb(64, 64, 0);
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x) {
      uint8_t* px = &image.pixels[(size_t{y} * 64 + x) * 3];
      // x × 4 tops out at 252 and x + y at 126, so each channel fits a byte without wrapping.
      px[0] = static_cast<uint8_t>(x * 4);
      px[1] = static_cast<uint8_t>(y * 4);
      px[2] = static_cast<uint8_t>(x + y);
    }
  auto patches = qwen_patches(image, kLabelerPixelBudget);
  ASSERT_TRUE(patches) << patches.error();
  ASSERT_EQ(patches->patch_count(), 16u);
  // Maps a byte to [−1, 1]: 0 gives −1, 128 about 0, 255 gives 1.
  auto norm = [](int v) { return (static_cast<float>(v) / 255.0f - 0.5f) * 2.0f; };
  // Top-left pixel of each patch: windows row by row, inside a window
  // top-left, top-right, bottom-left, bottom-right.
  const int origin[16][2] = {{0, 0},  {16, 0},  {0, 16}, {16, 16}, {32, 0},  {48, 0},  {32, 16}, {48, 16},
                             {0, 32}, {16, 32}, {0, 48}, {16, 48}, {32, 32}, {48, 32}, {32, 48}, {48, 48}};
  for (size_t k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    const float* row = patches->pixel_values.data() + k * 1536;
    // Both frames are expected to hold the same pixels, so the still image is repeated in time.
    for (int frame = 0; frame < 2; ++frame)
      for (int py : {0, 5, 15})
        for (int px : {0, 9, 15}) {
          const int x = origin[k][0] + px;
          const int y = origin[k][1] + py;
          // Within a patch the channel selects a block of 512, the frame a block of 256, then row
          // and column; for patch 1 (origin 16, 0) with py 5 and px 9, red sits at 89 and must
          // equal norm(25 × 4).
          const size_t at = static_cast<size_t>(frame * 256 + py * 16 + px);
          EXPECT_EQ(row[0 * 512 + at], norm(x * 4));
          EXPECT_EQ(row[1 * 512 + at], norm(y * 4));
          EXPECT_EQ(row[2 * 512 + at], norm(x + y));
        }
  }
}

TEST(QwenImageInput, ExtremeBytesGiveOneAndMinusOneInAnyLayout) {
  struct Row {
    PixelLayout layout;
    uint8_t byte;
    float expected;
  };
  const Row rows[] = {{PixelLayout::rgb8, 255, 1.0f},
                      {PixelLayout::rgb8, 0, -1.0f},
                      {PixelLayout::gray8, 255, 1.0f},
                      {PixelLayout::rgba8, 0, -1.0f}};
  for (const Row& r : rows) {
    DecodedImage image;
    image.width = 32;
    image.height = 32;
    image.layout = r.layout;
    // channel_count sizes the buffer for each layout, one byte a pixel for gray8 and four for
    // rgba8; gray 255 must still give 1 in all three channels.
    image.pixels.assign(32 * 32 * channel_count(r.layout), r.byte);
    // Only the colour bytes hold r.byte; each alpha byte is 255.
    if (r.layout == PixelLayout::rgba8)
      for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    auto patches = qwen_patches(image, kLabelerPixelBudget);
    ASSERT_TRUE(patches) << patches.error();
    ASSERT_EQ(patches->pixel_values.size(), 4u * 1536);
    for (float v : patches->pixel_values) ASSERT_EQ(v, r.expected);
  }
}

TEST(QwenImageInput, HighDynamicRangeSamplesAreClampedToTheByteRange) {
  struct Row {
    float sample;
    float expected;
  };
  // Samples above 1 and below 0 must give the same values as 1 and 0, so out-of-range floats are
  // clamped rather than scaled.
  const Row rows[] = {{1.0f, 1.0f}, {4.0f, 1.0f}, {0.0f, -1.0f}, {-2.0f, -1.0f}};
  for (const Row& r : rows) {
    DecodedImage image;
    image.width = 40;  // resized to 32 x 32 in its float layout first
    image.height = 40;
    image.layout = PixelLayout::rgb_f32;
    image.samples.assign(40 * 40 * 3, r.sample);
    auto patches = qwen_patches(image, kLabelerPixelBudget);
    ASSERT_TRUE(patches) << patches.error();
    ASSERT_EQ(patches->patch_count(), 4u);
    for (float v : patches->pixel_values) ASSERT_EQ(v, r.expected) << r.sample;
  }
}

TEST(QwenImageInput, AResizedImageKeepsAUniformColour) {
  // A 100 x 100 white image is resized to 96 x 96; Catmull-Rom keeps a flat
  // area flat, so every value stays 1.
  auto patches = qwen_patches(filled_rgb(100, 100, 255), kLabelerPixelBudget);
  ASSERT_TRUE(patches) << patches.error();
  // 100 × 100 becomes 96 × 96, which is 6 × 6 = 36 patches.
  EXPECT_EQ(patches->patch_count(), 36u);
  for (float v : patches->pixel_values) ASSERT_EQ(v, 1.0f);
}

TEST(QwenVision, WithoutASessionTheTowerIsNotLoaded) {
  // A null session yields an error instead of features, with this exact message.
  auto features = encode_image_qwen(nullptr, filled_rgb(64, 64, 1), kLabelerPixelBudget);
  ASSERT_FALSE(features);
  EXPECT_EQ(features.error(), "vision tower not loaded");
}

TEST(QwenVision, TheEncoderRunGivesFeaturesAndTheMergedGrid) {
  testsupport::TempDir dir;
  // The test needs a loadable ONNX runtime and the generated model folder; both are asserted, not
  // skipped.
  ASSERT_EQ(onnxruntime_error(dir.path()), std::nullopt);
  ASSERT_TRUE(testing::make_qwen_test_models(dir.path()));
  auto session = build_session(dir.path() / "qwen35-vision-encoder.q4f16.onnx", 1);
  ASSERT_TRUE(session) << session.error();
  auto features = encode_image_qwen(&*session, filled_rgb(640, 480, 255), kLabelerPixelBudget);
  ASSERT_TRUE(features) << features.error();
  // 640 × 480 is resized to 512 × 384, i.e. 32 × 24 patches; the grid reports 24 / 2 = 12 rows and
  // 32 / 2 = 16 columns, and 12 × 16 = 192 tokens of 1024 floats each.
  EXPECT_EQ(features->grid_t, 1u);
  EXPECT_EQ(features->grid_h, 12u);
  EXPECT_EQ(features->grid_w, 16u);
  EXPECT_EQ(features->token_count, 192u);
  ASSERT_EQ(features->features.size(), 192u * 1024);
  // The stand-in passes the first values of each window's patches through.
  EXPECT_EQ(features->features.front(), 1.0f);
  EXPECT_EQ(features->features.back(), 1.0f);
}

TEST(QwenPositions, TextAndImageRunsAreLaidOut) {
  constexpr uint32_t kPad = kImagePadToken;
  struct Row {
    std::string name;
    std::vector<uint32_t> ids;
    std::vector<ImageGrid> grids;
    int64_t start;
    std::vector<int64_t> rows;  // time, height, width
    int64_t next;
  };
  const std::vector<uint32_t> with_image = {1, 2, kPad, kPad, kPad, kPad, 3};
  // Trace of the first row: text 1 and 2 take 0 and 1; the four pads start at 2, share time 2,
  // take heights 2, 2, 3, 3 and widths 2, 3, 2, 3; token 3 then takes 2 + max(1, 2, 2) = 4, and
  // the next free position is 5.
  const std::vector<Row> rows = {
      {"image run on its grid",
       with_image,
       {{1, 2, 2}},
       0,
       {0, 1, 2, 2, 2, 2, 4, 0, 1, 2, 2, 3, 3, 4, 0, 1, 2, 3, 2, 3, 4},
       5},
      {"placeholders without a grid are text",
       with_image,
       {},
       0,
       {0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6},
       7},
      {"text from a start position", {7, 8, 9}, {}, 40, {40, 41, 42, 40, 41, 42, 40, 41, 42}, 43},
      {"a wide grid advances by its largest side",
       {kPad, kPad, kPad, 5},
       {{1, 1, 3}},
       10,
       {10, 10, 10, 13, 10, 10, 10, 13, 10, 11, 12, 13},
       14},
      {"a run cut short by the end", {4, kPad, kPad}, {{1, 2, 2}}, 0, {0, 1, 1, 0, 1, 1, 0, 1, 2}, 3},
      {"a grid with a zero side covers nothing", {kPad, 6}, {{1, 0, 2}}, 0, {0, 1, 0, 1, 0, 1}, 2},
      {"no tokens", {}, {{1, 2, 2}}, 3, {}, 3},
  };
  // Positions are compared flattened: all time entries, then all height entries, then all width
  // entries, each token_count long.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const PositionIds positions = mrope_positions(r.ids, r.grids, r.start);
    EXPECT_EQ(positions.rows, r.rows);
    EXPECT_EQ(positions.token_count(), r.ids.size());
    // With no tokens the start is returned unchanged, here 3, even though a grid is given.
    EXPECT_EQ(positions.next_position, r.next);
  }
}

}  // namespace
}  // namespace fenx
