// The labelled OCR set (rendered with Debian's fonts by render_ocr_set.py)
// read by PP-OCR with the real small PP-OCRv4 models, by the Tesseract
// fallback and by the tesseract command-line program: character error rates
// after collapsing blanks. The rates are deterministic for a given set of
// fonts and models, so they are asserted.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "image/image_decoder.h"
#include "ocr_cer.h"
#include "platform/files.h"
#include "ppocr_models.h"
#include "run_program.h"
#include "stage_b/ocr/ocr_engine.h"
#include "temp_dir.h"

namespace fenx {
namespace {

class OcrSetCer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ocr_models_cached()) GTEST_SKIP() << "PP-OCR test models absent (run make setup)";
    if (!std::filesystem::exists("/usr/bin/tesseract"))
      GTEST_SKIP() << "tesseract CLI absent (run make setup)";
    if (const std::string missing = testing::missing_fonts("render_ocr_set.py"); !missing.empty())
      GTEST_SKIP() << "the rates hold for Debian's fonts, and these are absent (run make setup):\n"
                   << missing;
    testing::render_set("render_ocr_set.py", set.path() / "set");
    testing::plant_ppocr_models(ppocr.path());
    std::filesystem::copy_file(TESSERACT_ENG_MODEL, fallback.path() / "eng.traineddata");
  }
  testsupport::TempDir set, ppocr, fallback;
};

TEST_F(OcrSetCer, PpOcrAndTheFallbackReadAtLeastAsWellAsTheCli) {
  std::filesystem::copy_file(TESSERACT_ENG_MODEL, ppocr.path() / "eng.traineddata");
  std::vector<std::string> notices;
  auto pp = load_ocr(ppocr.path(), notices);
  ASSERT_TRUE(pp.ok()) << pp.error();
  ASSERT_EQ((*pp)->model_id(), "ppocrv6-mobile@small");
  auto tess = load_ocr(fallback.path(), notices);
  ASSERT_TRUE(tess.ok()) << tess.error();
  ASSERT_EQ((*tess)->model_id(), "tesseract-5-eng");

  // What the engines reached on this set; PP-OCR's own bound holds on every image.
  constexpr double kPpOcrBound = 0.04;
  std::vector<std::filesystem::path> images;
  for (const auto& entry : std::filesystem::directory_iterator(set.path() / "set"))
    if (entry.path().extension() == ".png") images.push_back(entry.path());
  // The CLI reads the set beside the engines, each image once.
  std::vector<std::string> cli_texts(images.size());
  std::thread cli_reader([&] {
    for (size_t i = 0; i < images.size(); ++i) cli_texts[i] = testing::tesseract_cli(images[i]);
  });
  std::vector<std::string> pp_texts(images.size()), tess_texts(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const std::string name = images[i].stem().string();
    auto image = decode_image(read_file_bytes(images[i]).value());
    EXPECT_TRUE(image.ok()) << name;
    if (!image.ok()) continue;
    auto pp_read = (*pp)->run_ocr(*image);
    EXPECT_TRUE(pp_read.ok()) << name << ": " << (pp_read.ok() ? "" : pp_read.error());
    if (pp_read.ok()) pp_texts[i] = pp_read->text;
    auto tess_read = (*tess)->run_ocr(*image);
    EXPECT_TRUE(tess_read.ok()) << name << ": " << (tess_read.ok() ? "" : tess_read.error());
    if (tess_read.ok()) tess_texts[i] = tess_read->text;
  }
  cli_reader.join();
  for (size_t i = 0; i < images.size(); ++i) {
    const std::string name = images[i].stem().string();
    const std::string expected =
        read_file_bytes(std::filesystem::path(images[i]).replace_extension(".txt")).value();
    const double cli = testing::cer(expected, cli_texts[i]);
    const double pp_cer = testing::cer(expected, pp_texts[i]),
                 tess_cer = testing::cer(expected, tess_texts[i]);
    EXPECT_LE(pp_cer, cli) << name << "\n" << pp_texts[i];
    EXPECT_LE(pp_cer, kPpOcrBound) << name << "\n" << pp_texts[i];
    EXPECT_LE(tess_cer, cli) << name << "\n" << tess_texts[i];
  }
  const size_t images_read = images.size();
  EXPECT_EQ(images_read, 11u);
}

}  // namespace
}  // namespace fenx
