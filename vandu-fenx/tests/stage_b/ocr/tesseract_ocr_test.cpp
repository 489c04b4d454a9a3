/*
 * Checks the Tesseract reader in two layers: assemble_tesseract_result, which is fed line strings
 * and box sizes directly, and load_tesseract with run_tesseract, which read images rendered by the
 * shared fixtures. Each engine test gets its own models folder holding a copy of the English model
 * and loads the engine from it before reading. The engine tests also pin down behaviour around the
 * read itself: no output on stdout or stderr, every pixel layout read as RGB, line mode not
 * carrying over to later page reads, and load errors naming the model file.
 */
#include "stage_b/ocr/tesseract_ocr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "../../models/scoped_env.h"
#include "image/pixel_layout.h"
#include "ocr_fixtures.h"
#include "temp_dir.h"

namespace fenx {
namespace {

using testsupport::TempDir;

TEST(AssembleTesseractResult, KeepsNonBlankLinesAndCountsEveryBox) {
  struct Case {
    std::vector<std::string> lines;
    std::string text;
  };
  const Case cases[] = {
      // The engine's own line break goes; what the line holds stays untrimmed.
      {{"Subtotal 12.50\n", "Total 13.10\n"}, "Subtotal 12.50\nTotal 13.10"},
      {{"  indented \n", " \n", "\n", "", "\t\u3000\n", "last"}, "  indented \nlast"},
      {{"two breaks\n\n"}, "two breaks\n"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    // The two boxes give the word count whatever the lines hold, and their areas 10 x 5 + 4 x 5 =
    // 70 over the 20 x 10 = 200 pixel image give the coverage.
    const OcrResult r = assemble_tesseract_result(c.lines, {{10, 5}, {4, 5}}, 20, 10);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.word_count, 2u);
    EXPECT_FLOAT_EQ(r.coverage, 70.0f / 200.0f);
  }
}

TEST(AssembleTesseractResult, CoverageIsClampedAndSafeOnEmptyImages) {
  // Two 30 x 30 boxes cover 1800 pixels of a 400-pixel image, a ratio of 4.5, so coverage is
  // clamped to 1.
  EXPECT_FLOAT_EQ(assemble_tesseract_result({}, {{30, 30}, {30, 30}}, 20, 20).coverage, 1.0f);
  // A zero-sized image with a box must not divide by zero; it reads as fully covered.
  const OcrResult none = assemble_tesseract_result({"x"}, {{3, 3}}, 0, 0);
  EXPECT_FLOAT_EQ(none.coverage, 1.0f);
  // With no boxes and no area, coverage is 0 rather than the clamped 1.
  EXPECT_EQ(assemble_tesseract_result({}, {}, 0, 0).coverage, 0.0f);
}

class TesseractOcr : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test, so every test reads from its own fresh copy of the model.
    std::filesystem::copy_file(TESSERACT_ENG_MODEL, models.path() / "eng.traineddata");
  }
  TempDir models;
  TempDir work;
};

TEST_F(TesseractOcr, ReadsRenderedLinesSilently) {
  const DecodedImage image = testing::render_text_image(work, testing::receipt_page());
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  auto engine = load_tesseract(models.path());
  ASSERT_TRUE(engine.ok()) << engine.error();
  EXPECT_EQ(engine->model_id(), "tesseract-5-eng");
  auto read = run_tesseract(*engine, image);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->text, "Subtotal 12.50\nTotal 13.10\nThank you for shopping");
  // Every detected word box counts: 2 + 2 + 4 words on the page.
  EXPECT_EQ(read->word_count, 8u);
  EXPECT_GT(read->coverage, 0.05f);
  EXPECT_LT(read->coverage, 0.5f);
}

TEST_F(TesseractOcr, ReadsGrayAndAlphaImagesAsRgb) {
  const DecodedImage rgb = testing::render_text_image(work, testing::receipt_page());
  auto engine = load_tesseract(models.path());
  ASSERT_TRUE(engine.ok()) << engine.error();
  for (PixelLayout layout : {PixelLayout::gray8, PixelLayout::rgba8}) {
    // The gray8 and rgba8 copies of the same page must read to exactly the RGB text.
    auto read = run_tesseract(*engine, convert_layout(rgb, layout));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->text, "Subtotal 12.50\nTotal 13.10\nThank you for shopping");
  }
}

// The rows of an RGB image that hold anything darker than white, with a
// margin of background: one line of a page cut out as a detector would.
DecodedImage cut_out_ink_rows(const DecodedImage& image, uint32_t margin) {
  // Only the first channel is tested against 128. With no ink, top stays at the height and bottom
  // at 0, so the check below returns the image whole.
  uint32_t top = image.height, bottom = 0;
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x)
      if (image.pixels[(size_t{y} * image.width + x) * 3] < 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
  if (top >= bottom) return image;
  // The unsigned top is lowered by the margin only when it stays at or above row 0; bottom is held
  // to the image height.
  top = top > margin ? top - margin : 0;
  bottom = std::min(bottom + margin, image.height);
  DecodedImage out = image;
  out.height = bottom - top;
  // Whole rows are copied, so the width and layout stay those of the source.
  out.pixels.assign(image.pixels.begin() + static_cast<std::ptrdiff_t>(size_t{top} * image.width * 3),
                    image.pixels.begin() + static_cast<std::ptrdiff_t>(size_t{bottom} * image.width * 3));
  return out;
}

// A line cut out of a page is read as one line, and reading one does not
// change how the next page is laid out.
TEST_F(TesseractOcr, ReadsALineCutOutOfAPageAsOneLine) {
  auto engine = load_tesseract(models.path());
  ASSERT_TRUE(engine.ok()) << engine.error();
  const DecodedImage page = testing::render_text_image(work, testing::receipt_page());
  TempDir line_dir;
  // 10 pt at 100 dpi is 14 px: small screen text, as the lines read again are.
  const DecodedImage line = cut_out_ink_rows(
      testing::render_text_image(line_dir, testing::TextPage{{"Morning journal coffee"}, 400, 60, 10}), 3);
  // For example, 14-pixel text with a 3-pixel margin above and below gives about 20 rows.
  ASSERT_LT(line.height, 30u);
  // Two rounds, each reading the line before the page, show that line mode does not change how the
  // next page is laid out.
  for (int turn = 0; turn < 2; ++turn) {
    auto read_line = run_tesseract(*engine, line, TesseractLayout::line);
    ASSERT_TRUE(read_line.ok()) << read_line.error();
    EXPECT_EQ(read_line->text, "Morning journal coffee");
    EXPECT_EQ(read_line->word_count, 3u);
    auto read_page = run_tesseract(*engine, page);
    ASSERT_TRUE(read_page.ok()) << read_page.error();
    EXPECT_EQ(read_page->text, "Subtotal 12.50\nTotal 13.10\nThank you for shopping") << turn;
  }
}

TEST_F(TesseractOcr, ImagesWithoutTextGiveNothing) {
  auto engine = load_tesseract(models.path());
  ASSERT_TRUE(engine.ok()) << engine.error();
  ::testing::internal::CaptureStderr();
  // Sizes of 1 and 3 pixels test degenerate inputs alongside an ordinary blank page.
  for (uint32_t side : {1u, 3u, 200u}) {
    auto read = run_tesseract(*engine, testing::blank_image(side, side));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->text, "");
    EXPECT_EQ(read->word_count, 0u);
    EXPECT_EQ(read->coverage, 0.0f);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(TesseractOcr, RefusesImagesBeyondTheEnginesRange) {
  auto engine = load_tesseract(models.path());
  ASSERT_TRUE(engine.ok()) << engine.error();
  // A 40000-pixel width must be refused with an error; the rfind at position 0 only checks that
  // the message starts with the "ocr input: " prefix.
  auto read = run_tesseract(*engine, testing::blank_image(40000, 1));
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().rfind("ocr input: ", 0), 0u) << read.error();
}

TEST_F(TesseractOcr, ModelErrorsNameTheFile) {
  TempDir empty;
  const std::string missing = (empty.path() / "eng.traineddata").string();
  auto absent = load_tesseract(empty.path());
  ASSERT_FALSE(absent.ok());
  // A missing model gives the path and the OS error text, not a generic failure.
  EXPECT_EQ(absent.error(), "load " + missing + ": No such file or directory (os error 2)");

  // Two million bytes of filler is a file that exists but is no model; only the message prefix is
  // fixed, and loading must stay silent.
  empty.write("eng.traineddata", std::string(2'000'000, 'x'));
  ::testing::internal::CaptureStderr();
  auto garbage = load_tesseract(empty.path());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_FALSE(garbage.ok());
  EXPECT_EQ(garbage.error().rfind("load " + missing + ": ", 0), 0u) << garbage.error();
}

// The model comes from the models folder only, whatever TESSDATA_PREFIX says.
TEST_F(TesseractOcr, IgnoresTessdataPrefix) {
  TempDir other;
  other.write("eng.traineddata", "not a model");
  testing::ScopedEnv env;
  // The prefix points at a folder holding a bogus model, yet loading still succeeds from the
  // models folder.
  env.set("TESSDATA_PREFIX", other.path().string());
  EXPECT_TRUE(load_tesseract(models.path()).ok());

  // A model that does not load is not replaced by one found elsewhere.
  env.set("TESSDATA_PREFIX", std::filesystem::path(TESSERACT_ENG_MODEL).parent_path().string());
  TempDir broken;
  broken.write("eng.traineddata", std::string(2'000'000, '\0'));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(load_tesseract(broken.path()).ok());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace fenx
