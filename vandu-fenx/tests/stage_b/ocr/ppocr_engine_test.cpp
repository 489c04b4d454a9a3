#include "stage_b/ocr/ppocr_engine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "models/registry.h"
#include "ocr_fixtures.h"
#include "ppocr_models.h"
#include "temp_dir.h"

namespace fenx {
namespace {

using testsupport::TempDir;

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

uint32_t whitespace_words(const std::string& text) {
  std::istringstream in(text);
  uint32_t words = 0;
  for (std::string word; in >> word;) ++words;
  return words;
}

class PpOcrEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ocr_models_cached()) GTEST_SKIP() << "PP-OCR test models absent (run make setup)";
    testing::plant_ppocr_models(models.path());
  }
  TempDir models;
  TempDir work;
};

TEST_F(PpOcrEngineTest, PlantedModelsCountAsPresent) { EXPECT_TRUE(ppocr_present(models.path())); }

TEST_F(PpOcrEngineTest, ReadsRenderedLinesInReadingOrder) {
  auto engine = load_ppocr(models.path());
  ASSERT_TRUE(engine.ok()) << engine.error();
  EXPECT_EQ(engine->model_id, "ppocrv6-mobile@small");
  // The blank, 6623 keys and the space.
  EXPECT_EQ(engine->keys.size(), 6625u);
  EXPECT_EQ(engine->keys[6624], " ");

  const DecodedImage image = testing::render_text_image(work, testing::receipt_page());
  auto read = recognize_image(*engine, image);
  ASSERT_TRUE(read.ok()) << read.error();
  // These small models are not exact on this page (the tight boxes clip the
  // line ends), so only what any working pipeline gives is checked: three
  // lines, top to bottom, and the counts that follow from them.
  const std::vector<std::string> lines = text_lines(read->text);
  ASSERT_EQ(lines.size(), 3u) << read->text;
  EXPECT_EQ(lines[0].rfind("Subtotal", 0), 0u) << read->text;
  EXPECT_NE(lines[1].find("13.10"), std::string::npos) << read->text;
  EXPECT_EQ(lines[2].rfind("Thank", 0), 0u) << read->text;
  EXPECT_EQ(read->word_count, whitespace_words(read->text));
  EXPECT_GT(read->coverage, 0.05f);
  EXPECT_LT(read->coverage, 0.5f);
}

TEST_F(PpOcrEngineTest, ImagesWithoutTextGiveNothing) {
  auto engine = load_ppocr(models.path());
  ASSERT_TRUE(engine.ok()) << engine.error();
  for (uint32_t side : {1u, 20u, 500u}) {
    auto read = recognize_image(*engine, testing::blank_image(side, side / 2 + 1));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->text, "");
    EXPECT_EQ(read->word_count, 0u);
    EXPECT_EQ(read->coverage, 0.0f);
  }
}

TEST_F(PpOcrEngineTest, SmallTextLinesAreReadASecondTimeAndTheirRunTogetherLettersRestored) {
  auto engine = load_ppocr(models.path());
  ASSERT_TRUE(engine.ok()) << engine.error();
  // The second reader writes a word no page holds, whose letters run
  // together into the page's word: only where it is asked is it taken. It
  // is asked about lines of small text that hold a word its dictionary
  // lacks.
  struct Case {
    int font_pt;  // at 100 dpi: 10 pt is 14 px, 24 pt is 33 px
    bool knows_words;
    bool read_twice;
  };
  for (const Case c : {Case{10, false, true}, Case{10, true, false}, Case{24, false, false}}) {
    std::vector<uint32_t> heights;
    LineReader second;
    second.knows = [&](const std::string& word) {
      return c.knows_words && (word == "morning" || word == "journal" || word == "coffee");
    };
    second.read = [&](const DecodedImage& line) -> std::optional<std::string> {
      heights.push_back(line.height);
      return "Morning journal cofffee";
    };
    TempDir page_dir;
    const DecodedImage image = testing::render_text_image(
        page_dir, testing::TextPage{{"Morning journal coffee"}, 400, 100, c.font_pt});
    auto read = recognize_image(*engine, image, nullptr, second);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(heights.size(), c.read_twice ? 1u : 0u) << c.font_pt;
    EXPECT_EQ(read->text.find("cofffee") != std::string::npos, c.read_twice) << read->text;
    EXPECT_NE(read->text.find("journal"), std::string::npos) << read->text;
  }
}

TEST_F(PpOcrEngineTest, LoadErrorsNameTheFile) {
  struct Case {
    const char* file;
    bool remove;  // else replaced by bytes that are no model
  };
  const Case cases[] = {{"ppocrv6-det.onnx", false}, {"ppocrv6-rec.onnx", false}, {"ppocrv6-keys.txt", true}};
  for (const Case& c : cases) {
    TempDir folder;
    testing::plant_ppocr_models(folder.path());
    const std::filesystem::path path = folder.path() / c.file;
    if (c.remove)
      std::filesystem::remove(path);
    else
      testing::write_bytes(path, "not a model");
    auto engine = load_ppocr(folder.path());
    ASSERT_FALSE(engine.ok()) << c.file;
    EXPECT_EQ(engine.error().rfind("load " + path.string() + ": ", 0), 0u) << engine.error();
  }
  {
    // The two sessions may be built at once; the detector's failure is the
    // one reported, as when they are built in turn.
    TempDir folder;
    testing::plant_ppocr_models(folder.path());
    testing::write_bytes(folder.path() / "ppocrv6-det.onnx", "not a model");
    testing::write_bytes(folder.path() / "ppocrv6-rec.onnx", "not a model");
    auto engine = load_ppocr(folder.path());
    ASSERT_FALSE(engine.ok());
    EXPECT_EQ(engine.error().rfind("load " + (folder.path() / "ppocrv6-det.onnx").string() + ": ", 0), 0u)
        << engine.error();
  }
  TempDir folder;
  testing::plant_ppocr_models(folder.path());
  testing::write_bytes(folder.path() / "ppocrv6-keys.txt", "\n\xff\xfe\n");
  auto engine = load_ppocr(folder.path());
  ASSERT_FALSE(engine.ok());
  EXPECT_EQ(engine.error(),
            "load " + (folder.path() / "ppocrv6-keys.txt").string() + ": stream did not contain valid UTF-8");
}

}  // namespace
}  // namespace fenx
