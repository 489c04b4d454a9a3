/*
 * Tests the text head and the pieces it is built from. These are the taxonomy fingerprint, the
 * turning of head probabilities into votes, and chunk_text's windows, counted in characters. Also
 * covered is the JSON cache of centroids, written to kHeadCacheFile under the fingerprint and the
 * model identifier. load_text_head makes one centroid for each text category that has prototypes,
 * from the prototypes' classification embeddings. It reads or rewrites the cache, and its
 * classify_text turns similarities to the centroids into votes. Every fixture test starts from the
 * gemma model, so its vectors are the token-count unit vectors also used in the encoder tests.
 */
#include "stage_b/text/text_head.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/files.h"
#include "stage_b/text/chunk_text.h"
#include "stage_b/text/head_cache.h"
#include "temp_dir.h"
#include "text_model_files.h"
#include "util/blake3_hash.h"
#include "util/unicode_space.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testing::expect_near_vector;

// Sets only the id, modality and prototypes; every other field keeps its default.
Category category(std::string id, Modality modality, std::vector<std::string> prototypes) {
  Category c;
  c.id = std::move(id);
  c.modality = modality;
  c.prototypes = std::move(prototypes);
  return c;
}

// Two head categories among others that take no part: an image category
// with prototypes, a text category without any, and one of modality any.
Taxonomy small_taxonomy() {
  Taxonomy t;
  t.categories = {category("code", Modality::text, {"alpha", "alpha beta"}),
                  category("photo", Modality::image, {"alpha"}), category("empty", Modality::text, {}),
                  category("notes", Modality::text, {"gamma"}), category("misc", Modality::any, {"delta"})};
  return t;
}

TEST(HeadFingerprint, CoversTextCategoriesAndTheirPrototypesInOrder) {
  const Taxonomy base = small_taxonomy();
  // The hash covers ids and prototypes run together with no separator, for text categories that
  // have prototypes and in taxonomy order. "empty" adds nothing, not even its id. A taxonomy with
  // no categories hashes empty input.
  EXPECT_EQ(head_fingerprint(base), blake3_hex("codealphaalpha betanotesgamma"));
  EXPECT_EQ(head_fingerprint(Taxonomy{}), blake3_hex(""));

  struct Row {
    const char* change;
    void (*apply)(Taxonomy&);
    bool changes;
  };
  const std::vector<Row> rows = {
      {"one character of a prototype", [](Taxonomy& t) { t.categories[0].prototypes[1] = "alpha betb"; },
       true},
      {"order of two text categories", [](Taxonomy& t) { std::swap(t.categories[0], t.categories[3]); },
       true},
      {"a prototype added to an image category",
       [](Taxonomy& t) { t.categories[1].prototypes.push_back("x"); }, false},
      {"a category of modality any", [](Taxonomy& t) { t.categories[4].prototypes.push_back("x"); }, false},
      {"image prompts", [](Taxonomy& t) { t.categories[0].clip_prompts.push_back("a photo"); }, false},
  };
  for (const Row& r : rows) {
    Taxonomy t = base;
    r.apply(t);
    // Each row changes a copy of the base taxonomy and states whether the fingerprint may change.
    // Image categories, modality any and clip_prompts stay outside it.
    EXPECT_EQ(head_fingerprint(t) != head_fingerprint(base), r.changes) << r.change;
  }
}

TEST(HeadVotes, ThresholdCapAndWeight) {
  const std::vector<std::string> ids = {"a", "b", "c", "d"};
  // "a" at 0.02 is kept and "b" at 0.0199 is dropped, so the threshold lies between them. It is
  // applied before weighting, because "a" still votes at 0.01 when the weight is 0.5.
  const std::vector<float> probabilities = {0.02f, 0.0199f, 0.95f, 0.9f};
  struct Row {
    float weight;
    std::vector<std::pair<std::string, float>> expected;
  };
  // The cap is 0.92 and applies after weighting: 0.95 becomes 0.92 at weight 1 but 0.475 at weight
  // 0.5. Halving is exact in binary, which lets the scores be compared with EXPECT_EQ.
  const std::vector<Row> rows = {
      {1.0f, {{"a", 0.02f}, {"c", 0.92f}, {"d", 0.9f}}},
      {0.5f, {{"a", 0.01f}, {"c", 0.475f}, {"d", 0.45f}}},
  };
  for (const Row& r : rows) {
    const std::vector<Signal> votes = head_votes(ids, probabilities, r.weight);
    ASSERT_EQ(votes.size(), r.expected.size()) << r.weight;
    for (size_t i = 0; i < votes.size(); ++i) {
      EXPECT_EQ(votes[i].category, r.expected[i].first);
      EXPECT_EQ(votes[i].score, r.expected[i].second) << r.expected[i].first << " at weight " << r.weight;
      EXPECT_EQ(votes[i].stage, Stage::b_text);
      EXPECT_EQ(votes[i].note, "head:" + r.expected[i].first);
    }
  }
}

TEST(ChunkText, WindowsOfFifteenHundredCharactersEveryThirteenHundred) {
  struct Row {
    size_t chars;
    std::vector<std::pair<size_t, size_t>> windows;  // [start, end) in characters
  };
  // A window starts every 1,300 characters and runs for 1,500, and the last one ends at the end of
  // the text. Texts of up to 1,700 characters give no windows. At most eight windows are made, so
  // 20,000 characters are covered only up to 10,600.
  const std::vector<Row> rows = {
      {0, {}},
      {1'700, {}},
      {1'701, {{0, 1'500}, {1'300, 1'701}}},
      {3'000, {{0, 1'500}, {1'300, 2'800}, {2'600, 3'000}}},
      {20'000,
       {{0, 1'500},
        {1'300, 2'800},
        {2'600, 4'100},
        {3'900, 5'400},
        {5'200, 6'700},
        {6'500, 8'000},
        {7'800, 9'300},
        {9'100, 10'600}}},
  };
  for (const Row& r : rows) {
    std::string text;
    // Letters cycle through a to z, so a window that starts at the wrong offset differs from the
    // expected substring.
    for (size_t i = 0; i < r.chars; ++i) text.push_back(static_cast<char>('a' + i % 26));
    const std::vector<std::string> windows = chunk_text(text);
    ASSERT_EQ(windows.size(), r.windows.size()) << r.chars;
    for (size_t i = 0; i < windows.size(); ++i) {
      const auto [start, end] = r.windows[i];
      EXPECT_EQ(windows[i], text.substr(start, end - start)) << r.chars << " window " << i;
    }
  }
}

TEST(ChunkText, WindowsCountCharactersNotBytes) {
  std::string text;
  // Even indexes take the three-byte "€" and odd indexes the two-byte "é". Counting bytes would
  // put the boundaries elsewhere and could split a character.
  for (size_t i = 0; i < 1'701; ++i) text += i % 2 ? "\u00e9" : "\u20ac";
  const std::vector<std::string> windows = chunk_text(text);
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(scalar_count(windows[0]), 1'500u);
  EXPECT_EQ(scalar_count(windows[1]), 401u);
  for (const std::string& w : windows) EXPECT_TRUE(is_valid_utf8(w));
  EXPECT_EQ(windows[0].substr(0, 3), "\u20ac");
  EXPECT_EQ(windows[1].substr(0, 3), "\u20ac");  // character 1,300 is even
}

TEST(HeadCacheFile, CompactKeyOrderShortestFloatsAndStrictReading) {
  // The empty second centroid checks that an empty array round-trips.
  const HeadCache cache{"ab", "m@1", {"x", "y"}, {{0.1f, 1.0f, -2.5e-7f}, {}}};
  const std::string text = render_head_cache(cache);
  // Keys come in a fixed order with no spaces. Floats use their shortest form, so 0.1f prints as
  // 0.1, and 1.0 keeps its decimal point.
  EXPECT_EQ(
      text,
      R"({"fingerprint":"ab","model":"m@1","categories":["x","y"],"centroids":[[0.1,1.0,-2.5e-7],[]]})");
  // Trailing white space is accepted when reading.
  auto back = parse_head_cache(text + " \n");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fingerprint, "ab");
  EXPECT_EQ(back->model, "m@1");
  EXPECT_EQ(back->categories, cache.categories);
  EXPECT_EQ(back->centroids, cache.centroids);

  HeadCache not_finite = cache;
  not_finite.centroids[0][1] = std::numeric_limits<float>::quiet_NaN();
  const std::string with_null = render_head_cache(not_finite);
  // A NaN is written as null, and the first refused case below shows that null is not read back.
  EXPECT_NE(with_null.find("[0.1,null,-2.5e-7]"), std::string::npos) << with_null;

  // Also refused: text after the object, a missing key, an array in place of the object, a number
  // written as a string, and an empty input.
  const std::vector<std::string> refused = {
      with_null,
      text + "x",
      R"({"fingerprint":"ab","model":"m@1","categories":["x"]})",
      R"(["ab","m@1",["x"],[[0.1]]])",
      R"({"fingerprint":"ab","model":"m@1","categories":["x"],"centroids":[["0.1"]]})",
      "",
  };
  for (const std::string& r : refused) EXPECT_FALSE(parse_head_cache(r)) << r;
}

// SetUp writes the gemma model before each test. load records a failure and returns nullptr
// instead of aborting. cache_text gives an empty string when the cache cannot be read.
class TextHeadTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::make_text_model("gemma", dir_.path()); }

  std::unique_ptr<EncoderTextHead> load(const Taxonomy& taxonomy) {
    auto head = load_text_head(dir_.path(), taxonomy);
    EXPECT_TRUE(head) << head.error();
    return head ? std::move(head.value()) : nullptr;
  }
  std::string cache_text() const {
    auto text = read_file_bytes(dir_.path() / kHeadCacheFile);
    return text ? *text : std::string();
  }

  testsupport::TempDir dir_;
};

TEST_F(TextHeadTest, CentroidsAreUnitMeansOfThePrototypesAndAreCached) {
  const Taxonomy taxonomy = small_taxonomy();
  auto head = load(taxonomy);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->model_id(), "embeddinggemma-300m@int8-mrl256");
  EXPECT_EQ(head->categories, (std::vector<std::string>{"code", "notes"}));
  ASSERT_EQ(head->centroids.size(), 2u);
  // alpha and alpha+beta, each of unit length with the four prefix words.
  const double a = 1 / std::sqrt(5.0) + 1 / std::sqrt(6.0);
  const double b = 1 / std::sqrt(6.0);
  const std::map<std::string, double> code{{"task:", a},  {"classification", a}, {"|", a},
                                           {"query:", a}, {"alpha", a},          {"beta", b}};
  expect_near_vector(head->centroids[0], testing::unit_vector(head->encoder.tokenizer, code, 256), "code");
  expect_near_vector(
      head->centroids[1],
      testing::unit_vector(head->encoder.tokenizer,
                           {{"task:", 1}, {"classification", 1}, {"|", 1}, {"query:", 1}, {"gamma", 1}}, 256),
      "notes");

  auto cache = parse_head_cache(cache_text());
  ASSERT_TRUE(cache) << cache_text();
  EXPECT_EQ(cache->fingerprint, head_fingerprint(taxonomy));
  EXPECT_EQ(cache->model, "embeddinggemma-300m@int8-mrl256");
  EXPECT_EQ(cache->categories, head->categories);
  EXPECT_EQ(cache->centroids, head->centroids);
  // The cache is written compactly, with no spaces or newlines.
  EXPECT_EQ(cache_text().find_first_of(" \n"), std::string::npos);
}

TEST_F(TextHeadTest, CacheIsUsedOnlyWhileFingerprintAndModelMatch) {
  const Taxonomy taxonomy = small_taxonomy();
  ASSERT_TRUE(load(taxonomy));
  const std::string computed = cache_text();
  const std::string fingerprint = head_fingerprint(taxonomy);
  const std::string model = "embeddinggemma-300m@int8-mrl256";

  struct Row {
    const char* what;
    std::string cache;
    bool used;
  };
  // A cache is used only when its fingerprint and model both match, and it is then neither checked
  // against the taxonomy nor rewritten, even when padded. Any mismatch, a null or a cut-off file
  // makes the head recompute and overwrite the file with the computed text.
  const std::vector<Row> rows = {
      // Lists that disagree with the taxonomy are taken as they are.
      {"matching", render_head_cache({fingerprint, model, {"x"}, {{1.0f}}}), true},
      {"matching, padded", "  " + render_head_cache({fingerprint, model, {"x"}, {{1.0f}}}) + "\n", true},
      {"another model", render_head_cache({fingerprint, "bge-small-en-v1.5@int8", {"x"}, {{1.0f}}}), false},
      {"another taxonomy", render_head_cache({std::string(64, '0'), model, {"x"}, {{1.0f}}}), false},
      {"null among the numbers",
       R"({"fingerprint":")" + fingerprint + R"(","model":")" + model +
           R"(","categories":["x"],"centroids":[[null]]})",
       false},
      {"damaged", computed.substr(0, computed.size() / 2), false},
  };
  for (const Row& r : rows) {
    dir_.write(std::string(kHeadCacheFile), r.cache);
    auto head = load(taxonomy);
    ASSERT_TRUE(head) << r.what;
    if (r.used) {
      EXPECT_EQ(head->categories, std::vector<std::string>{"x"}) << r.what;
      EXPECT_EQ(head->centroids, std::vector<Vector>{{1.0f}}) << r.what;
      EXPECT_EQ(cache_text(), r.cache) << r.what;
    } else {
      EXPECT_EQ(head->categories, (std::vector<std::string>{"code", "notes"})) << r.what;
      EXPECT_EQ(cache_text(), computed) << r.what << ": rewritten";
    }
  }

  // A reordered taxonomy recomputes in its new order.
  Taxonomy reordered = taxonomy;
  // Swapping two text categories changes the fingerprint, so the stored cache no longer matches
  // and the centroids are recomputed in the new order.
  std::swap(reordered.categories[0], reordered.categories[3]);
  auto head = load(reordered);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->categories, (std::vector<std::string>{"notes", "code"}));
  EXPECT_EQ(parse_head_cache(cache_text())->fingerprint, head_fingerprint(reordered));
}

TEST_F(TextHeadTest, AFailedCacheWriteLeavesTheHeadUsable) {
  // A directory at the cache path makes the write fail. The load must still succeed and leave the
  // directory in place.
  fs::create_directory(dir_.path() / kHeadCacheFile);
  auto head = load(small_taxonomy());
  ASSERT_TRUE(head);
  EXPECT_EQ(head->categories, (std::vector<std::string>{"code", "notes"}));
  EXPECT_TRUE(fs::is_directory(dir_.path() / kHeadCacheFile));
  auto classified = head->classify_text("alpha", 1.0f);
  EXPECT_TRUE(classified) << classified.error();
}

TEST_F(TextHeadTest, VotesFollowTheSoftmaxOfScaledSimilarities) {
  auto head = load(small_taxonomy());
  ASSERT_TRUE(head);
  struct Row {
    std::string text;
    float weight;
    std::vector<std::pair<std::string, float>> votes;
  };
  // Probabilities from an independent computation of the same vectors:
  // "alpha" 0.98046 / 0.01954 (below the vote threshold), "delta" 0.40429 / 0.59571.
  const std::vector<Row> rows = {
      {"alpha", 1.0f, {{"code", 0.92f}}},
      {"  alpha\n", 0.5f, {{"code", 0.49023f}}},
      {"delta", 1.0f, {{"code", 0.40429f}, {"notes", 0.59571f}}},
      {"delta", 0.5f, {{"code", 0.20214f}, {"notes", 0.29786f}}},
  };
  for (const Row& r : rows) {
    auto classified = head->classify_text(r.text, r.weight);
    ASSERT_TRUE(classified) << classified.error();
    ASSERT_EQ(classified->votes.size(), r.votes.size()) << r.text << " " << r.weight;
    for (size_t i = 0; i < r.votes.size(); ++i) {
      EXPECT_EQ(classified->votes[i].category, r.votes[i].first);
      EXPECT_NEAR(classified->votes[i].score, r.votes[i].second, 2e-5) << r.text << " " << r.weight;
      EXPECT_EQ(classified->votes[i].note, "head:" + r.votes[i].first);
      EXPECT_EQ(classified->votes[i].stage, Stage::b_text);
    }
    auto document = head->embed_text(r.text);
    ASSERT_TRUE(document) << document.error();
    // The document vector that classify_text returns must equal embed_text's: the
    // document-prefixed embedding of the trimmed text, which here is a single word.
    EXPECT_EQ(classified->document_vector, *document);
    expect_near_vector(*document,
                       testing::unit_vector(head->encoder.tokenizer,
                                            {{"title:", 1},
                                             {"none", 1},
                                             {"|", 1},
                                             {"text:", 1},
                                             {std::string(trim_unicode_space(r.text)), 1}},
                                            256),
                       "document vector");
  }
}

TEST_F(TextHeadTest, AHeadWithoutTextPrototypesStillEmbeds) {
  Taxonomy images;
  images.categories = {category("photo", Modality::image, {"alpha"})};
  auto head = load(images);
  ASSERT_TRUE(head);
  // Only an image category is given, so there are no text categories and no centroids. The cache
  // is still written, with empty lists and the fingerprint of empty input.
  EXPECT_TRUE(head->categories.empty());
  EXPECT_EQ(cache_text(),
            R"({"fingerprint":")" + blake3_hex("") +
                R"(","model":"embeddinggemma-300m@int8-mrl256","categories":[],"centroids":[]})");
  // With no centroids there are no votes. An empty text still gets a document vector made of the
  // prefix words alone.
  auto classified = head->classify_text("", 1.0f);
  ASSERT_TRUE(classified) << classified.error();
  EXPECT_TRUE(classified->votes.empty());
  expect_near_vector(classified->document_vector,
                     testing::unit_vector(head->encoder.tokenizer,
                                          {{"title:", 1}, {"none", 1}, {"|", 1}, {"text:", 1}}, 256),
                     "empty text");
}

TEST_F(TextHeadTest, ChunksAreDocumentEmbeddingsOfEachWindow) {
  auto head = load(small_taxonomy());
  ASSERT_TRUE(head);
  // 1,700 characters give no windows, so no chunks come back and this is not an error.
  auto none = head->embed_chunks(std::string(1'700, 'a'));
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->empty());

  std::string text;
  while (scalar_count(text) < 3'000) text += "alpha ";
  // The text is cut to exactly 3,000 one-byte characters, which gives three windows.
  text.resize(3'000);
  auto chunks = head->embed_chunks(text);
  ASSERT_TRUE(chunks) << chunks.error();
  const std::vector<std::string> windows = chunk_text(text);
  ASSERT_EQ(chunks->size(), 3u);
  auto expected = embed_documents(head->encoder, windows);
  ASSERT_TRUE(expected) << expected.error();
  // Exact equality: each chunk is the document embedding of its window, in window order.
  EXPECT_EQ(*chunks, *expected);
}

TEST_F(TextHeadTest, EncoderFailuresAreTheHeadsError) {
  // With the gemma model removed and the bge tokenizer broken, the head's error must be the
  // encoder's load error. No cache file may be written when loading fails.
  fs::remove(dir_.path() / "embeddinggemma-300m.int8.onnx");
  testing::make_text_model("bge", dir_.path());
  dir_.write("bge-small-en-v1.5.tokenizer.json", "not json");
  auto head = load_text_head(dir_.path(), small_taxonomy());
  ASSERT_FALSE(head);
  EXPECT_EQ(
      head.error().rfind("load " + (dir_.path() / "bge-small-en-v1.5.tokenizer.json").string() + ": ", 0), 0u)
      << head.error();
  EXPECT_FALSE(fs::exists(dir_.path() / kHeadCacheFile));
}

}  // namespace
}  // namespace fenx
