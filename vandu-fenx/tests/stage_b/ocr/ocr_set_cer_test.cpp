// The labelled OCR set (rendered with Debian's fonts by render_ocr_set.py)
// read by PP-OCR with the real small PP-OCRv4 models, by the Tesseract
// fallback and by the tesseract command-line program: character error rates
// after collapsing blanks. The rates are deterministic for a given set of
// fonts and models, so they are asserted.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "image/image_decoder.h"
#include "platform/files.h"
#include "ppocr_models.h"
#include "run_program.h"
#include "stage_b/ocr/ocr_engine.h"
#include "temp_dir.h"

namespace fenx {
namespace {

std::string collapse(const std::string& text) {
  static const std::regex blanks("\\s+");
  std::string out = std::regex_replace(text, blanks, " ");
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Edit distance over bytes (the set's texts are ASCII) over the reference length.
double cer(const std::string& reference, const std::string& hypothesis) {
  const std::string ref = collapse(reference), hyp = collapse(hypothesis);
  std::vector<size_t> previous(hyp.size() + 1), current(hyp.size() + 1);
  for (size_t j = 0; j <= hyp.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= ref.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= hyp.size(); ++j)
      current[j] =
          std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ref[i - 1] != hyp[j - 1])});
    previous.swap(current);
  }
  return static_cast<double>(previous[hyp.size()]) / static_cast<double>(std::max<size_t>(ref.size(), 1));
}

std::string tesseract_cli(const std::filesystem::path& image) {
  testsupport::ProgramRun run;
  run.executable = "/usr/bin/tesseract";
  run.args = {image.string(), "-"};
  run.feed_stdin = false;
  run.env["OMP_THREAD_LIMIT"] = "2";
  const auto done = testsupport::run_program(run);
  EXPECT_EQ(done.status, 0) << done.err;
  return done.out;
}

class OcrSetCer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ocr_models_cached()) GTEST_SKIP() << "PP-OCR test models absent (run make setup)";
    if (!std::filesystem::exists("/usr/bin/tesseract"))
      GTEST_SKIP() << "tesseract CLI absent (run make setup)";
    testsupport::ProgramRun run;
    run.executable = SYSTEM_PYTHON;
    run.args = {std::string(FENX_TESTS_DIR) + "/stage_b/ocr/render_ocr_set.py",
                (set.path() / "set").string()};
    run.feed_stdin = false;
    const auto done = testsupport::run_program(run);
    ASSERT_EQ(done.status, 0) << done.err;
    testing::plant_ppocr_models(ppocr.path());
    std::filesystem::copy_file(TESSERACT_ENG_MODEL, fallback.path() / "eng.traineddata");
  }
  testsupport::TempDir set, ppocr, fallback;
};

TEST_F(OcrSetCer, PpOcrAndTheFallbackReadAtLeastAsWellAsTheCli) {
  std::filesystem::copy_file(TESSERACT_ENG_MODEL, ppocr.path() / "eng.traineddata");
  auto pp = load_ocr(ppocr.path());
  ASSERT_TRUE(pp.ok()) << pp.error();
  ASSERT_EQ((*pp)->model_id(), "ppocrv6-mobile@small");
  auto tess = load_ocr(fallback.path());
  ASSERT_TRUE(tess.ok()) << tess.error();
  ASSERT_EQ((*tess)->model_id(), "tesseract-5-eng");

  // What the engines reached on this set; PP-OCR's own bound holds on every image.
  constexpr double kPpOcrBound = 0.04;
  size_t images = 0;
  for (const auto& entry : std::filesystem::directory_iterator(set.path() / "set")) {
    if (entry.path().extension() != ".png") continue;
    ++images;
    const std::string name = entry.path().stem().string();
    const std::string expected =
        read_file_bytes(std::filesystem::path(entry.path()).replace_extension(".txt")).value();
    auto image = decode_image(read_file_bytes(entry.path()).value());
    ASSERT_TRUE(image.ok()) << name;
    auto pp_read = (*pp)->run_ocr(*image);
    ASSERT_TRUE(pp_read.ok()) << name << ": " << pp_read.error();
    auto tess_read = (*tess)->run_ocr(*image);
    ASSERT_TRUE(tess_read.ok()) << name << ": " << tess_read.error();
    const double cli = cer(expected, tesseract_cli(entry.path()));
    const double pp_cer = cer(expected, pp_read->text), tess_cer = cer(expected, tess_read->text);
    EXPECT_LE(pp_cer, cli) << name << "\n" << pp_read->text;
    EXPECT_LE(pp_cer, kPpOcrBound) << name << "\n" << pp_read->text;
    EXPECT_LE(tess_cer, cli) << name << "\n" << tess_read->text;
  }
  EXPECT_EQ(images, 11u);
}

}  // namespace
}  // namespace fenx
