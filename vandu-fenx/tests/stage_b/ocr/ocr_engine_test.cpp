/*
 * Checks the OCR engine's text filter and how an engine is chosen. keep_enough_text blanks a
 * result holding fewer than three letters or digits. load_ocr prefers PP-OCR when its files are
 * present and load, and otherwise falls back to Tesseract; a PP-OCR failure becomes a single
 * one-line notice in the caller's vector and is never printed. The LoadOcr fixture gives each test
 * empty model and work folders, and plant_fallback copies the Tesseract English model in.
 * LoadOcrChoice passes its own loaders to load_ocr to check which ones are called, and in what
 * order.
 */
#include "stage_b/ocr/ocr_engine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../../models/model_files.h"
#include "../../models/scoped_env.h"
#include "models/registry.h"
#include "ocr_fixtures.h"
#include "ppocr_models.h"
#include "temp_dir.h"

namespace fenx {
namespace {

using testsupport::TempDir;

// Letters and digits are counted by Unicode class, not as bytes or ASCII. "é ß" holds two letters,
// "é1ß" three, and Arabic-Indic digits and kanji count too. Spaces and punctuation never count, so
// "-- 12 --" holds only two.
TEST(KeepEnoughText, FewerThanThreeLettersOrDigitsIsNoText) {
  const std::pair<const char*, bool> cases[] = {
      {"A-1", false},   {"  ..  ", false},   {"", false},   {"é ß", false},
      {"AB1", true},    {"a-b-c", true},     {"é1ß", true}, {"١٢٣", true},  // Arabic-Indic digits
      {"日本語", true}, {"-- 12 --", false},
  };
  for (auto [text, kept] : cases) {
    // The input is the text, a word count of 7 and a coverage of 0.25. A kept result passes all
    // three through unchanged; a dropped one zeroes all three.
    const OcrResult r = keep_enough_text({text, 7, 0.25f});
    if (kept) {
      EXPECT_EQ(r.text, text);
      EXPECT_EQ(r.word_count, 7u);
      EXPECT_EQ(r.coverage, 0.25f);
    } else {
      EXPECT_EQ(r.text, "") << text;
      EXPECT_EQ(r.word_count, 0u) << text;
      EXPECT_EQ(r.coverage, 0.0f) << text;
    }
  }
}

class LoadOcr : public ::testing::Test {
 protected:
  // copy_file fails when eng.traineddata already exists, so each test calls this at most once.
  void plant_fallback() {
    std::filesystem::copy_file(TESSERACT_ENG_MODEL, models.path() / "eng.traineddata");
  }

  // Loads with the real engines; the notices come back as values, and
  // nothing is written to standard error.
  Result<std::unique_ptr<OcrEngine>> load(std::vector<std::string>& notices) {
    ::testing::internal::CaptureStderr();
    // Notices arrive only through the vector; the captured standard error must stay empty.
    auto engine = load_ocr(models.path(), notices);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    return engine;
  }

  TempDir models;
  TempDir work;
};

TEST_F(LoadOcr, WithoutPpOcrFilesTheFallbackLoadsSilently) {
  plant_fallback();
  std::vector<std::string> notices;
  auto engine = load(notices);
  ASSERT_TRUE(engine.ok()) << engine.error();
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ((*engine)->model_id(), "tesseract-5-eng");

  // Too little text reads as none; a page of text comes through unchanged.
  testing::TextPage tiny{{"A-1"}};
  // The image shows only "A-1", which holds two letters or digits, so whatever Tesseract reads
  // from it is dropped to empty text.
  auto none = (*engine)->run_ocr(testing::render_text_image(work, tiny));
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_EQ(none->text, "");
  EXPECT_EQ(none->word_count, 0u);
  EXPECT_EQ(none->coverage, 0.0f);
  auto page = (*engine)->run_ocr(testing::render_text_image(work, testing::receipt_page()));
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_EQ(page->text, "Subtotal 12.50\nTotal 13.10\nThank you for shopping");
}

TEST_F(LoadOcr, BrokenPpOcrFilesFallBackWithANotice) {
  testing::plant_spec(models.path(), model_spec(kPpOcrModel));
  plant_fallback();
  std::vector<std::string> notices;
  auto engine = load(notices);
  ASSERT_TRUE(engine.ok()) << engine.error();
  EXPECT_EQ((*engine)->model_id(), "tesseract-5-eng");
  // The notice must begin with the fallback prefix and the detector file's path, and must stay on
  // one line.
  const std::string det = (models.path() / "ppocrv6-det.onnx").string();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("PP-OCR load failed, falling back to Tesseract: load " + det + ": ", 0), 0u)
      << notices[0];
  EXPECT_EQ(notices[0].find('\n'), std::string::npos) << notices[0];
}

// With no files at all, PP-OCR is never tried. The fallback's load error comes back word for word,
// and no notice is given.
TEST_F(LoadOcr, NoEngineGivesTheFallbacksError) {
  std::vector<std::string> notices;
  auto engine = load(notices);
  ASSERT_FALSE(engine.ok());
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(engine.error(), "load " + (models.path() / "eng.traineddata").string() +
                                ": No such file or directory (os error 2)");
}

TEST_F(LoadOcr, PrefersPpOcrWhenItLoads) {
  if (!testing::ocr_models_cached()) GTEST_SKIP() << "PP-OCR test models absent (run make setup)";
  testing::plant_ppocr_models(models.path());
  plant_fallback();
  std::vector<std::string> notices;
  auto engine = load(notices);
  ASSERT_TRUE(engine.ok()) << engine.error();
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ((*engine)->model_id(), "ppocrv6-mobile@small");
  // A blank 64 x 64 image must give empty text from PP-OCR.
  auto none = (*engine)->run_ocr(testing::blank_image(64, 64));
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_EQ(none->text, "");
}

// With threads to spare, the recogniser is still being built when loading
// returns; its failure is met when the engine first reads or is named, and
// falls back then as at load: the same notice, once (from the loading or
// from the engine afterwards), and the fallback reads.
TEST_F(LoadOcr, ARecogniserThatFailsFallsBackWhetherMetAtLoadOrLater) {
  if (!testing::ocr_models_cached()) GTEST_SKIP() << "PP-OCR test models absent (run make setup)";
  testing::plant_ppocr_models(models.path());
  // Of the real size, so that it counts as present, but no model.
  const std::filesystem::path recogniser = models.path() / "ppocrv6-rec.onnx";
  // The file's size is read before it is overwritten. The 0xff bytes keep that size, so the file
  // still looks present, but only the recogniser is broken.
  testing::write_bytes(recogniser, std::string(std::filesystem::file_size(recogniser), '\xff'));
  plant_fallback();
  const std::string notice =
      "PP-OCR load failed, falling back to Tesseract: load " + recogniser.string() + ": ";
  const DecodedImage page = testing::render_text_image(work, testing::receipt_page());
  struct Case {
    const char* threads;
    bool named_first;  // as for a text item, whose record names the engine
  };
  // With FENX_THREADS at 1, the failure is met inside load_ocr. With 2 it is met later: first by
  // run_ocr, or first by model_id when named_first is set.
  for (const Case c : {Case{"1", false}, Case{"2", false}, Case{"2", true}}) {
    testing::ScopedEnv env;
    env.set("FENX_THREADS", c.threads);
    ::testing::internal::CaptureStderr();
    std::vector<std::string> notices;
    auto engine = load_ocr(models.path(), notices);
    ASSERT_TRUE(engine.ok()) << engine.error();
    std::string id;
    if (c.named_first) id = (*engine)->model_id();
    auto read = (*engine)->run_ocr(page);
    if (!c.named_first) id = (*engine)->model_id();
    // Warnings taken after use are added to the load notices. A second take_warnings must come
    // back empty, so the notice is handed out once in all.
    for (auto& later : (*engine)->take_warnings()) notices.push_back(std::move(later));
    EXPECT_TRUE((*engine)->take_warnings().empty());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(id, "tesseract-5-eng") << c.threads;
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->text, "Subtotal 12.50\nTotal 13.10\nThank you for shopping") << c.threads;
    ASSERT_EQ(notices.size(), 1u) << c.threads;
    EXPECT_EQ(notices[0].rfind(notice, 0), 0u) << notices[0];
  }
}

// The engine choice itself, with stand-in loaders: PP-OCR is tried only
// when its files are present, and its failure always leads to the fallback.
TEST(LoadOcrChoice, TriesPpOcrOnlyWhenPresent) {
  // Both loaders fail, so load_ocr returns the fallback's error whether or not the PP-OCR files
  // count as present.
  for (bool present : {false, true}) {
    std::vector<std::string> calls;
    OcrEngineLoaders loaders{[&](const std::filesystem::path&) { return present; },
                             [&](const std::filesystem::path&) -> Result<PpOcrEngine> {
                               calls.push_back("ppocr");
                               return make_error("onnxruntime library not found at x");
                             },
                             [&](const std::filesystem::path&) -> Result<TesseractEngine> {
                               calls.push_back("fallback");
                               return make_error("ocr engine: gone");
                             }};
    std::vector<std::string> notices;
    auto engine = load_ocr("models", loaders, notices);
    ASSERT_FALSE(engine.ok());
    EXPECT_EQ(engine.error(), "ocr engine: gone");
    if (present) {
      EXPECT_EQ(calls, (std::vector<std::string>{"ppocr", "fallback"}));
      // The notice is the fixed prefix followed by the PP-OCR loader's error, unchanged.
      EXPECT_EQ(notices,
                (std::vector<std::string>{
                    "PP-OCR load failed, falling back to Tesseract: onnxruntime library not found at x"}));
    } else {
      EXPECT_EQ(calls, (std::vector<std::string>{"fallback"}));
      EXPECT_TRUE(notices.empty());
    }
  }
}

}  // namespace
}  // namespace fenx
