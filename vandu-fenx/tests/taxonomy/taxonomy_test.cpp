/*
 * Tests the built-in taxonomy's content, parse_taxonomy's object and array forms and its exact
 * error messages, and load_taxonomy. load_taxonomy reads taxonomy.json from a directory and falls
 * back to the built-in taxonomy when the file is absent or unusable. The LoadTaxonomy fixture
 * gives each test a fresh temporary directory and a warning stream that collects output across
 * calls.
 */
#include "taxonomy/taxonomy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "util/blake3_hash.h"

namespace {

using fenx::Modality;
using fenx::Taxonomy;

// Category ids in file order, duplicates included.
std::vector<std::string> ids(const Taxonomy& t) {
  std::vector<std::string> out;
  for (const auto& c : t.categories) out.push_back(c.id);
  return out;
}

TEST(BuiltinTaxonomy, Content) {
  const Taxonomy t = fenx::builtin_taxonomy();
  EXPECT_EQ(t.version, "1.2");
  EXPECT_FALSE(t.notes.empty());
  EXPECT_EQ(ids(t),
            (std::vector<std::string>{"api_key",         "secret_other", "url",         "tracking_number",
                                      "otp_code",        "address",      "todo_list",   "email_body",
                                      "chat_message",    "code",         "log_line",    "note_prose",
                                      "structured_data", "screenshot",   "photo",       "document_scan",
                                      "receipt",         "diagram",      "meme",        "file_pdf",
                                      "file_office",     "file_archive", "file_binary", "unsorted"}));
  struct Row {
    const char* id;
    Modality modality;
    float threshold;
    std::vector<std::string> tags;
    size_t prototypes;
    size_t clip_prompts;
  };
  // Text categories carry prototypes and image categories carry clip prompts; none has both.
  // unsorted alone uses Modality::any with threshold 0.
  const Row rows[] = {
      {"api_key", Modality::text, 0.35f, {"secret"}, 0, 0},
      {"secret_other", Modality::text, 0.35f, {"secret"}, 0, 0},
      {"url", Modality::text, 0.5f, {"url"}, 0, 0},
      {"tracking_number", Modality::text, 0.5f, {"tracking"}, 0, 0},
      {"otp_code", Modality::text, 0.5f, {"otp"}, 0, 0},
      {"address", Modality::text, 0.4f, {"address"}, 5, 0},
      {"todo_list", Modality::text, 0.4f, {"todo", "note"}, 4, 0},
      {"email_body", Modality::text, 0.4f, {"mail"}, 5, 0},
      {"chat_message", Modality::text, 0.4f, {"chat"}, 7, 0},
      {"code", Modality::text, 0.4f, {"code"}, 7, 0},
      {"log_line", Modality::text, 0.55f, {"log"}, 6, 0},
      {"note_prose", Modality::text, 0.35f, {"note"}, 8, 0},
      {"structured_data", Modality::text, 0.4f, {"data"}, 7, 0},
      {"screenshot", Modality::image, 0.4f, {"screenshot"}, 0, 5},
      {"photo", Modality::image, 0.4f, {"photo"}, 0, 6},
      {"document_scan", Modality::image, 0.4f, {"scan"}, 0, 3},
      {"receipt", Modality::image, 0.4f, {"receipt"}, 0, 3},
      {"diagram", Modality::image, 0.4f, {"diagram"}, 0, 4},
      {"meme", Modality::image, 0.4f, {"meme"}, 0, 2},
      {"file_pdf", Modality::file, 0.3f, {"file"}, 0, 0},
      {"file_office", Modality::file, 0.3f, {"file"}, 0, 0},
      {"file_archive", Modality::file, 0.3f, {"file", "archive"}, 0, 0},
      {"file_binary", Modality::file, 0.2f, {"file"}, 0, 0},
      {"unsorted", Modality::any, 0.0f, {}, 0, 0},
  };
  for (const Row& row : rows) {
    const fenx::Category* c = fenx::find_category(t, row.id);
    ASSERT_NE(c, nullptr) << row.id;
    EXPECT_EQ(c->modality, row.modality) << row.id;
    // Exact float equality holds because both sides come from the same single-precision literal.
    EXPECT_EQ(c->threshold, row.threshold) << row.id;
    EXPECT_EQ(c->vandu_tags, row.tags) << row.id;
    EXPECT_EQ(c->prototypes.size(), row.prototypes) << row.id;
    EXPECT_EQ(c->clip_prompts.size(), row.clip_prompts) << row.id;
  }
  ASSERT_EQ(t.labels.size(), 1u);
  EXPECT_EQ(t.labels[0].id, "pii_present");
  EXPECT_TRUE(t.labels[0].vandu_tags.empty());
  ASSERT_TRUE(t.image_tags.has_value());
  EXPECT_EQ(t.image_tags->threshold, 0.6f);
  EXPECT_EQ(t.image_tags->temperature, 10.0f);
  EXPECT_EQ(t.image_tags->background_prompts.size(), 4u);
  ASSERT_EQ(t.image_tags->tags.size(), 20u);
  EXPECT_EQ(t.image_tags->tags[11].id, "id-document");
}

TEST(BuiltinTaxonomy, ImagePromptsMatchTheShippedPromptBank) {
  // The row order of the image stage: clip prompts of the image categories,
  // the prompts of each tag, then the background prompts.
  const Taxonomy t = fenx::builtin_taxonomy();
  std::vector<std::string> rows;
  for (const auto& c : t.categories) {
    if (c.modality == Modality::image) rows.insert(rows.end(), c.clip_prompts.begin(), c.clip_prompts.end());
  }
  for (const auto& tag : t.image_tags->tags) rows.insert(rows.end(), tag.prompts.begin(), tag.prompts.end());
  rows.insert(rows.end(), t.image_tags->background_prompts.begin(), t.image_tags->background_prompts.end());
  // 60 rows in total.
  ASSERT_EQ(rows.size(), 60u);
  std::string joined;
  // Rows are joined with single newlines and no trailing one, so any change to a prompt's text,
  // order or count changes the hash.
  for (size_t i = 0; i < rows.size(); ++i) joined += (i ? "\n" : "") + rows[i];
  EXPECT_EQ(fenx::blake3_hex(joined), "f674403b11528f3791dd431613da91badcfa5de1a28a6160c31720516fd1677b");
}

TEST(BuiltinTaxonomy, PrototypeEscapesAreDecoded) {
  const Taxonomy t = fenx::builtin_taxonomy();
  const auto& code = fenx::find_category(t, "code")->prototypes;
  // JSON escapes are decoded to a real newline and quotes, while the escaped backslash leaves a
  // literal backslash-n inside printf.
  EXPECT_EQ(code[6], "#include <stdio.h>\nint main(void) {\n    printf(\"hello\\n\");\n    return 0;\n}");
  EXPECT_EQ(fenx::find_category(t, "chat_message")->prototypes[0],
            "lol yeah i saw that \xf0\x9f\x98\x82 ok see u at 8");
}

TEST(Taxonomy, ParsesTheFileFormat) {
  // Unknown keys are ignored, modality may be given as a one-key map, an integer threshold is read
  // as a float, arrays may stand for categories and labels, and duplicate ids are all kept.
  auto parsed = fenx::parse_taxonomy(R"({
    "comment": {"anything": [1, 2, {"x": null}]},
    "version": "9",
    "categories": [
      {"id": "a", "modality": {"file": null}, "threshold": 1, "extra": true},
      ["b", "image", 0.25, ["t"], ["p1"], []],
      {"id": "a", "modality": "any", "threshold": 2}
    ],
    "labels": [["l", ["x"]], {"id": "m"}],
    "image_tags": {"threshold": 0.5, "background_prompts": ["bg"], "tags": [["t1", ["p"]]]}
  })");
  ASSERT_TRUE(parsed) << parsed.error();
  const Taxonomy& t = *parsed;
  EXPECT_EQ(t.version, "9");
  // notes defaults to empty when absent.
  EXPECT_EQ(t.notes, "");
  ASSERT_EQ(t.categories.size(), 3u);
  EXPECT_EQ(t.categories[0].modality, Modality::file);
  EXPECT_EQ(t.categories[0].threshold, 1.0f);
  EXPECT_EQ(t.categories[1].modality, Modality::image);
  EXPECT_EQ(t.categories[1].clip_prompts, std::vector<std::string>{"p1"});
  // Lookups take the first of two equal ids.
  EXPECT_EQ(fenx::find_category(t, "a"), &t.categories[0]);
  EXPECT_EQ(fenx::find_category(t, "zz"), nullptr);
  EXPECT_EQ(fenx::find_label(t, "l")->vandu_tags, std::vector<std::string>{"x"});
  ASSERT_TRUE(t.image_tags);
  // With no temperature given, the image tag bank gets 10.
  EXPECT_EQ(t.image_tags->temperature, 10.0f);
  EXPECT_EQ(t.image_tags->tags[0].id, "t1");
}

TEST(Taxonomy, ArrayFormOfACategoryReadsLikeTheObjectForm) {
  // The array form's element order is id, modality, threshold, vandu_tags, clip_prompts,
  // prototypes.
  auto as_object = fenx::parse_taxonomy(
      R"({"version":"1","categories":[{"prototypes":["p"],"threshold":0.25,"id":"c","modality":"image",)"
      R"("clip_prompts":["a","b"],"vandu_tags":["t"]}]})");
  auto as_array = fenx::parse_taxonomy(
      R"({"version":"1","categories":[["c",{"image":null},0.25,["t"],["a","b"],["p"]]]})");
  ASSERT_TRUE(as_object) << as_object.error();
  ASSERT_TRUE(as_array) << as_array.error();
  const fenx::Category& o = as_object->categories.at(0);
  const fenx::Category& a = as_array->categories.at(0);
  EXPECT_EQ(o.id, a.id);
  EXPECT_EQ(o.modality, a.modality);
  EXPECT_EQ(o.threshold, a.threshold);
  EXPECT_EQ(o.vandu_tags, a.vandu_tags);
  EXPECT_EQ(o.clip_prompts, a.clip_prompts);
  EXPECT_EQ(o.prototypes, a.prototypes);
  EXPECT_EQ(a.clip_prompts, (std::vector<std::string>{"a", "b"}));
}

TEST(Taxonomy, MinimalAndNullBank) {
  for (const char* text :
       {R"({"version":"1","categories":[]})", R"({"version":"1","categories":[],"image_tags":null})",
        R"(["1","",[],[],null])", R"(["1","n",[]])"}) {
    auto parsed = fenx::parse_taxonomy(text);
    ASSERT_TRUE(parsed) << text << ": " << parsed.error();
    EXPECT_TRUE(parsed->categories.empty());
    EXPECT_TRUE(parsed->labels.empty());
    EXPECT_FALSE(parsed->image_tags.has_value());
  }
}

TEST(Taxonomy, ReaderMessages) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Modality names are case-sensitive, a byte order mark is rejected at column 1, duplicate fields
  // are refused, and array forms must have their full element count.
  const Case cases[] = {
      {"{}", "missing field `version` at line 1 column 2"},
      {R"({"categories":[]})", "missing field `version` at line 1 column 17"},
      {R"({"version":"1"})", "missing field `categories` at line 1 column 15"},
      {"\xef\xbb\xbf{\"version\":\"1\",\"categories\":[]}", "expected value at line 1 column 1"},
      {R"({"version":"1","categories":[{"id":"a","modality":"Text","threshold":0.5}]})",
       "unknown variant `Text`, expected one of `text`, `image`, `file`, `any` at line 1 column 56"},
      {R"({"version":"1","categories":[{"id":"a","modality":7,"threshold":0.5}]})",
       "expected value at line 1 column 51"},
      {R"({"version":"1","version":"2","categories":[]})", "duplicate field `version` at line 1 column 24"},
      {R"({"version":5,"categories":[]})",
       "invalid type: integer `5`, expected a string at line 1 column 12"},
      {R"({"version":"1","categories":[{"id":"a","modality":"text","threshold":"0.5"}]})",
       "invalid type: string \"0.5\", expected f32 at line 1 column 74"},
      {R"({"version":"1","categories":[{"id":"a","modality":"text","threshold":null}]})",
       "invalid type: null, expected f32 at line 1 column 73"},
      {R"({"version":"1","categories":[{"modality":"text"}]})", "missing field `id` at line 1 column 48"},
      {R"({"version":"1","categories":[["a","text"]]})",
       "invalid length 2, expected struct Category with 6 elements at line 1 column 41"},
      {R"(["1"])", "invalid length 1, expected struct Taxonomy with 5 elements at line 1 column 5"},
      {R"({"version":"1","categories":[],"labels":[[]]})",
       "invalid length 0, expected struct Label with 2 elements at line 1 column 43"},
      {R"({"version":"1","categories":[],"image_tags":{"threshold":1}})",
       "missing field `background_prompts` at line 1 column 59"},
      {R"({"version":"1","categories":[],"image_tags":[1,10,[]]})",
       "invalid length 3, expected struct ImageTagBank with 4 elements at line 1 column 53"},
      {R"({"version":"1","categories":[],"image_tags":{"threshold":1,"background_prompts":[],"tags":[["x"]]}})",
       "invalid length 1, expected struct ImageTag with 2 elements at line 1 column 96"},
      {R"("taxonomy")", "invalid type: string \"taxonomy\", expected struct Taxonomy at line 1 column 10"},
      {R"({"version":"1","categories":[5]})",
       "invalid type: integer `5`, expected struct Category at line 1 column 30"},
      {R"({"version":"1","categories":{}})", "invalid type: map, expected a sequence at line 1 column 29"},
      {R"({"version":"1","categories":[]} [])", "trailing characters at line 1 column 33"},
      {"{\n  \"version\": \"1\",\n  \"categories\": [],\n}", "trailing comma at line 4 column 1"},
  };
  for (const Case& c : cases) {
    auto parsed = fenx::parse_taxonomy(c.text);
    EXPECT_EQ(parsed ? std::string("ok") : parsed.error(), c.message) << c.text;
  }
  auto deep =
      fenx::parse_taxonomy("{\"x\":" + std::string(5000, '[') + ",\"version\":\"1\",\"categories\":[]}");
  EXPECT_EQ(deep ? std::string("ok") : deep.error(), "recursion limit exceeded at line 1 column 133");
}

class LoadTaxonomy : public ::testing::Test {
 protected:
  // Each call reads the directory again, and warnings accumulate in warnings_ across calls within
  // one test.
  Taxonomy load() { return fenx::load_taxonomy(dir_.path(), warnings_); }
  // The full path appears in warning lines, so expected messages are built from it.
  std::string file() const { return (dir_.path() / "taxonomy.json").string(); }
  testsupport::TempDir dir_;
  std::ostringstream warnings_;
};

TEST_F(LoadTaxonomy, NoFileGivesTheBuiltinSilently) {
  // Without a file the built-in taxonomy (version 1.2, 24 categories) is returned and nothing is
  // written.
  Taxonomy t = load();
  EXPECT_EQ(t.version, "1.2");
  EXPECT_EQ(t.categories.size(), 24u);
  EXPECT_EQ(warnings_.str(), "");
}

TEST_F(LoadTaxonomy, UserFileReplacesTheBuiltinAndIsReadEveryTime) {
  dir_.write("taxonomy.json",
             R"({"version":"u1","categories":[{"id":"x","modality":"text","threshold":0.1}]})");
  EXPECT_EQ(ids(load()), std::vector<std::string>{"x"});
  // Rewriting the file changes the next load's result, so nothing is cached between calls.
  dir_.write("taxonomy.json", R"({"version":"u2","categories":[]})");
  EXPECT_EQ(load().version, "u2");
  EXPECT_EQ(warnings_.str(), "");
}

TEST_F(LoadTaxonomy, InvalidFileWarnsOnEveryCallAndFallsBack) {
  dir_.write("taxonomy.json", "{}");
  EXPECT_EQ(load().version, "1.2");
  EXPECT_EQ(load().categories.size(), 24u);
  const std::string line =
      "warning: ignoring invalid " + file() + ": missing field `version` at line 1 column 2\n";
  // Each failing call writes its own line with the path and the reader's message.
  EXPECT_EQ(warnings_.str(), line + line);
}

TEST_F(LoadTaxonomy, UnreadableOrNonUtf8FilesFallBackSilently) {
  // Non-UTF-8 content and a directory in the file's place both fall back without a warning, unlike
  // malformed JSON.
  dir_.write("taxonomy.json", "{\"version\":\"\xff\",\"categories\":[]}");
  EXPECT_EQ(load().version, "1.2");
  std::filesystem::remove(dir_.path() / "taxonomy.json");
  std::filesystem::create_directory(dir_.path() / "taxonomy.json");
  EXPECT_EQ(load().version, "1.2");
  EXPECT_EQ(warnings_.str(), "");
}

TEST_F(LoadTaxonomy, BomIsRefused) {
  dir_.write("taxonomy.json", "\xef\xbb\xbf{\"version\":\"1\",\"categories\":[]}");
  EXPECT_EQ(load().version, "1.2");
  // Unlike the unreadable cases, the BOM file is read and then rejected by the reader, so it
  // warns.
  EXPECT_EQ(warnings_.str(), "warning: ignoring invalid " + file() + ": expected value at line 1 column 1\n");
}

}  // namespace
