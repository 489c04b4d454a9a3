// `fenx classify` on a picture of a receipt with an OCR model in the models
// folder: the recognised text, the engine in model_versions, the OCR votes,
// and the fallback engine when PP-OCR cannot load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "../../commands/fenx_home.h"
#include "../../models/model_files.h"
#include "models/registry.h"
#include "ocr_fixtures.h"
#include "ppocr_models.h"
#include "temp_dir.h"

namespace fenx {
namespace {

using nlohmann::json;

// Each test gets a fresh fenx home whose models folder holds the Tesseract English model, plus a
// rendered receipt written there as receipt.png. image_path points at that file unless a test
// replaces it before calling classify.
class OcrClassifyE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    // The models folder is created first because copy_file fails when the destination's folder
    // does not exist.
    std::filesystem::create_directories(home.models());
    std::filesystem::copy_file(TESSERACT_ENG_MODEL, home.models() / "eng.traineddata");
    receipt = testing::render_text_png(work, testing::receipt_page());
    image_path = home.write("receipt.png", receipt).string();
  }

  // Runs classify with ONNX Runtime at `ort` (or none when empty).
  testsupport::ProgramResult classify(const std::string& ort, const std::vector<std::string>& extra = {}) {
    testsupport::ProgramRun run;
    run.executable = FENX_EXE;
    // Extra flags go in before the image path, which always comes last.
    run.args = {"classify", "--offline", "--compact"};
    run.args.insert(run.args.end(), extra.begin(), extra.end());
    run.args.push_back(image_path);
    run.feed_stdin = false;
    // HOME and VANDU_FENX_HOME both name the temporary root, so the child process looks only at
    // this test's files.
    run.env["HOME"] = home.root().string();
    run.env["VANDU_FENX_HOME"] = home.root().string();
    // An empty ort points the runtime at no-runtime.so in the home, a file nothing creates.
    // MissingRuntimeFallsBackFromPpOcr expects exactly that path in its notice.
    run.env["ORT_DYLIB_PATH"] = ort.empty() ? (home.root() / "no-runtime.so").string() : ort;
    return testsupport::run_program(run);
  }

  // Matches only provenance rows from stage "A-image" whose signal is equal and whose score equals
  // the given double exactly, as the JSON stores it.
  static bool has_vote(const json& record, const std::string& signal, double score) {
    for (const json& row : record["provenance"])
      if (row["stage"] == "A-image" && row["signal"] == signal && row["score"] == score) return true;
    return false;
  }

  testing::FenxHome home;
  testsupport::TempDir work;
  std::string receipt;
  std::string image_path;
};

// With no PP-OCR files planted, Tesseract reads the receipt.
TEST_F(OcrClassifyE2e, FallbackEngineReadsTheReceipt) {
  const auto r = classify(ORT_TEST_LIBRARY);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("PP-OCR load failed"), std::string::npos) << r.err;
  // Searching for "ocr" at all rules out any OCR message on standard error, not just the load
  // failure.
  EXPECT_EQ(r.err.find("ocr"), std::string::npos) << r.err;
  const json record = json::parse(r.out);
  EXPECT_EQ(record["extracted_text"], "Subtotal 12.50\nTotal 13.10\nThank you for shopping");
  EXPECT_EQ(record["model_versions"]["ocr"], "tesseract-5-eng");
  EXPECT_TRUE(has_vote(record, "ocr:receipt_keywords", 0.6)) << record["provenance"].dump();
}

// With --no-ocr, neither extracted_text nor an ocr entry in model_versions appears in the record.
TEST_F(OcrClassifyE2e, NoOcrFlagLeavesTheEngineOut) {
  const auto r = classify(ORT_TEST_LIBRARY, {"--no-ocr"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json record = json::parse(r.out);
  EXPECT_FALSE(record.contains("extracted_text"));
  EXPECT_FALSE(record["model_versions"].contains("ocr"));
}

// Without ONNX Runtime the PP-OCR files cannot be used; the fallback reads
// the image all the same.
TEST_F(OcrClassifyE2e, MissingRuntimeFallsBackFromPpOcr) {
  // PP-OCR files are planted so that PP-OCR is tried. classify("") then names a missing runtime,
  // and the notice must quote that path and end with a newline.
  testing::plant_spec(home.models(), model_spec(kPpOcrModel));
  const std::string missing = (home.root() / "no-runtime.so").string();
  const auto r = classify("");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("PP-OCR load failed, falling back to Tesseract: onnxruntime library not found at " +
                       missing + " (run `fenx models download`)\n"),
            std::string::npos)
      << r.err;
  const json record = json::parse(r.out);
  EXPECT_EQ(record["model_versions"]["ocr"], "tesseract-5-eng");
  EXPECT_EQ(record["extracted_text"], "Subtotal 12.50\nTotal 13.10\nThank you for shopping");
}

TEST_F(OcrClassifyE2e, PpOcrReadsTheReceiptWhenItLoads) {
  // Skips the test when the real PP-OCR test models are not cached.
  if (!testing::ocr_models_cached()) GTEST_SKIP() << "PP-OCR test models absent (run make setup)";
  testing::plant_ppocr_models(home.models());
  const auto r = classify(ORT_TEST_LIBRARY);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("PP-OCR load failed"), std::string::npos) << r.err;
  const json record = json::parse(r.out);
  EXPECT_EQ(record["model_versions"]["ocr"], "ppocrv6-mobile@small");
  // The small test models read the page roughly; the text still reaches the record.
  const std::string text = record["extracted_text"];
  // rfind at position 0 checks that the text starts with "Subtotal". Two newlines mean the three
  // receipt lines all came through.
  EXPECT_EQ(text.rfind("Subtotal", 0), 0u) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

// Screen sizes such as 1280 x 720 once made the resizing abort the process.
TEST_F(OcrClassifyE2e, PpOcrPrintsARecordForA1280x720Screenshot) {
  if (!testing::ocr_models_cached()) GTEST_SKIP() << "PP-OCR test models absent (run make setup)";
  testing::plant_ppocr_models(home.models());
  testsupport::ProgramRun render;
  render.executable = SYSTEM_PYTHON;
  // The script renders its whole set into work/set. Only the 1280 x 720 screen is classified, by
  // setting image_path before the call.
  render.args = {std::string(FENX_TESTS_DIR) + "/stage_b/ocr/render_ocr_set.py",
                 (work.path() / "set").string()};
  render.feed_stdin = false;
  ASSERT_EQ(testsupport::run_program(render).status, 0);
  image_path = (work.path() / "set" / "ui_screen_1280x720.png").string();
  const auto r = classify(ORT_TEST_LIBRARY);
  ASSERT_EQ(r.status, 0) << r.err;
  const json record = json::parse(r.out);
  EXPECT_EQ(record["model_versions"]["ocr"], "ppocrv6-mobile@small");
  const std::string text = record["extracted_text"];
  EXPECT_NE(text.find("Subject: Invoice INV-2041 for October"), std::string::npos) << text;
}

}  // namespace
}  // namespace fenx
