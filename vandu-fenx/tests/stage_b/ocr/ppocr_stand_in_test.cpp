// The PP-OCR engine end to end on stand-in models whose outputs can be worked
// out by hand: a detector that marks dark pixels and a recogniser that gives
// the same scores for every crop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "image/decoded_image.h"
#include "run_program.h"
#include "stage_b/ocr/ppocr_engine.h"
#include "temp_dir.h"

namespace fenx {
namespace {

using testsupport::TempDir;

void make_stand_in(const std::filesystem::path& folder, const std::string& kind, const std::string& name) {
  testsupport::ProgramRun run;
  run.executable = SYSTEM_PYTHON;
  run.args = {std::string(FENX_TESTS_DIR) + "/stage_b/ocr/make_ppocr_stand_ins.py", folder.string(), kind,
              name};
  run.feed_stdin = false;
  const auto done = testsupport::run_program(run);
  ASSERT_EQ(done.status, 0) << done.err;
}

// A 64 x 64 white image with two black bars of 20 x 8 pixels, one above the other.
DecodedImage two_bars() {
  DecodedImage image;
  image.width = image.height = 64;
  image.layout = PixelLayout::rgb8;
  image.pixels.assign(64 * 64 * 3, 255);
  for (uint32_t top : {20u, 40u})
    for (uint32_t y = top; y < top + 8; ++y)
      for (uint32_t x = 10; x < 30; ++x)
        for (uint32_t c = 0; c < 3; ++c) image.pixels[(y * 64 + x) * 3 + c] = 0;
  return image;
}

class PpOcrStandIns : public ::testing::Test {
 protected:
  Result<OcrResult> read(const std::string& detector, const std::string& recogniser,
                         const std::string& keys) {
    TempDir folder;
    make_stand_in(folder.path(), detector, "ppocrv6-det.onnx");
    make_stand_in(folder.path(), recogniser, "ppocrv6-rec.onnx");
    folder.write("ppocrv6-keys.txt", keys);
    auto engine = load_ppocr(folder.path());
    if (!engine.ok()) return std::move(engine).take_error();
    return recognize_image(*engine, two_bars());
  }
};

TEST_F(PpOcrStandIns, EachBarIsALineDecodedAgainstTheKeys) {
  struct Case {
    std::string keys;
    std::string text;
    uint32_t words;
  };
  const Case cases[] = {
      {"blank\nA\nB", "AB\nAB", 2},
      // Class 2 has no key: skipped.
      {"blank\nA", "A\nA", 2},
      {"blank\nA b\nc", "A bc\nA bc", 4},
  };
  for (const Case& c : cases) {
    auto result = read("dark", "fixed", c.keys);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->text, c.text);
    EXPECT_EQ(result->word_count, c.words);
    // Each 20 x 8 bar at (10, 20) grows by area x 1.5 / perimeter =
    // 160 x 1.5 / 56 = 4.29 on every side, to columns 5.71 to 34.29 and rows
    // 15.71 to 32.29; an upright region is the whole pixels it touches:
    // two regions of 30 x 18 in 64 x 64.
    EXPECT_NEAR(result->coverage, 2.0f * 30 * 18 / (64 * 64), 1e-5);
  }
}

TEST_F(PpOcrStandIns, OutputsOfTheWrongShapeEndTheRead) {
  auto detector = read("flat", "fixed", "blank\nA\nB");
  ASSERT_FALSE(detector.ok());
  EXPECT_EQ(detector.error(), "detector output of unexpected shape [1, 12288]");
  // Each crop of 30 x 18 (the pixels of the grown region) goes in at 80 x 48.
  auto recogniser = read("dark", "flat", "blank\nA\nB");
  ASSERT_FALSE(recogniser.ok());
  EXPECT_EQ(recogniser.error(), "recogniser output of unexpected shape [1, 11520]");
}

}  // namespace
}  // namespace fenx
