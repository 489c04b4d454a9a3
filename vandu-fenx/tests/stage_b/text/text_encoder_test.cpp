/*
 * Tests the text encoder on the models that make_text_model writes into a temporary folder.
 * Covered: prepare_text's trimming and its 8,000-byte cut, the prefix each embedding use adds, how
 * batches are formed, the 512-token and 8,000-byte limits, the cut to the encoder's width,
 * first-token pooling for the bge model, query encoders, and load errors. Expected vectors come
 * from unit_vector. It puts each token's count at that token's id and scales the result to length
 * one, which is what these models return for a text.
 */
#include "stage_b/text/text_encoder.h"

#include <gtest/gtest.h>

#include "models/onnx_runtime.h"
#include "temp_dir.h"
#include "text_model_files.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testing::expect_near_vector;
using testing::norm_of;
using testing::unit_vector;

// Appends `times` copies of `unit`; zero copies give an empty string.
std::string repeat(std::string_view unit, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// Trimming covers Unicode spaces such as U+3000 and U+00A0 as well as ASCII ones. The cut keeps at
// most 8,000 bytes and never splits a UTF-8 sequence: 1 + 2 × 3,999 = 7,999 bytes survive in the
// "é" row, and 2 + 3 × 2,666 = 8,000 in the "€" row.
TEST(PrepareText, TrimsAndCutsOnACharacterBoundary) {
  struct Row {
    std::string text;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"  alpha beta \n", "alpha beta"},
      {" \t\u3000\u00a0\n", ""},
      {repeat("a", 9'000), repeat("a", 8'000)},
      // Byte 8,000 falls inside the 4,000th "é", which is dropped whole.
      {"a" + repeat("\u00e9", 4'500), "a" + repeat("\u00e9", 3'999)},
      // Byte 8,000 is the last byte of a three-byte character: the character stays.
      {"ab" + repeat("\u20ac", 3'000), "ab" + repeat("\u20ac", 2'666)},
  };
  for (const Row& r : rows) {
    const std::string prepared = prepare_text(r.text);
    // Sizes are compared first so that a failure reports the two lengths before dumping strings of
    // several thousand bytes.
    EXPECT_EQ(prepared.size(), r.expected.size());
    EXPECT_EQ(prepared, r.expected);
    EXPECT_LE(prepared.size(), 8'000u);
  }
}

// Each test gets a fresh fixture and so an empty temporary folder. load uses EXPECT rather than
// ASSERT because gtest's ASSERT macros only work in functions that return void.
class TextEncoderTest : public ::testing::Test {
 protected:
  TextEncoder load(const std::string& kind) {
    testing::make_text_model(kind, dir_.path());
    auto encoder = load_preferred_text_encoder(dir_.path());
    EXPECT_TRUE(encoder) << encoder.error();
    return std::move(encoder).value();
  }
  testsupport::TempDir dir_;
};

// For gemma every use has its own prefix, and the prefix words are counted like the text.
// Documents take "title: none | text:", classification takes "task: classification | query:", and
// queries take "task: search result | query:".
TEST_F(TextEncoderTest, PreferredModelTakesPrefixesForEveryUse) {
  TextEncoder encoder = load("gemma");
  EXPECT_EQ(encoder.model, "embeddinggemma-300m@int8-mrl256");
  EXPECT_EQ(encoder.dim, 256u);
  EXPECT_TRUE(encoder.gemma);
  EXPECT_FALSE(encoder.takes_token_types);

  const std::map<std::string, double> document{{"title:", 1}, {"none", 1}, {"|", 1}, {"text:", 1}};
  const std::map<std::string, double> classification{
      {"task:", 1}, {"classification", 1}, {"|", 1}, {"query:", 1}};
  // Takes the map by value, so each call returns a new copy and leaves the shared prefix maps
  // unchanged.
  auto with = [](std::map<std::string, double> words, const std::string& word, double count) {
    words[word] += count;
    return words;
  };

  auto docs = embed_documents(encoder, {"alpha", " \n\t ", "  beta gamma  "});
  ASSERT_TRUE(docs) << docs.error();
  ASSERT_EQ(docs->size(), 3u);
  expect_near_vector((*docs)[0], unit_vector(encoder.tokenizer, with(document, "alpha", 1), 256), "document");
  // White space alone leaves the prefix alone.
  expect_near_vector((*docs)[1], unit_vector(encoder.tokenizer, document, 256), "blank document");
  expect_near_vector((*docs)[2],
                     unit_vector(encoder.tokenizer, with(with(document, "beta", 1), "gamma", 1), 256),
                     "trimmed document");

  auto classified = embed_for_classification(encoder, {"alpha"});
  ASSERT_TRUE(classified) << classified.error();
  expect_near_vector(classified->front(),
                     unit_vector(encoder.tokenizer, with(classification, "alpha", 1), 256), "classification");

  auto query = embed_query_with_prefix(encoder, "  alpha ");
  ASSERT_TRUE(query) << query.error();
  expect_near_vector(
      *query,
      unit_vector(encoder.tokenizer,
                  {{"task:", 1}, {"search", 1}, {"result", 1}, {"|", 1}, {"query:", 1}, {"alpha", 1}}, 256),
      "query");
}

// The three batch functions share one signature, so a list of pointers to them can be looped over.
// An empty list must succeed with an empty result, not return an error.
TEST_F(TextEncoderTest, EmptyListsGiveEmptyResults) {
  TextEncoder encoder = load("gemma");
  for (auto* embed : {&embed_documents, &embed_for_classification, &embed_batch}) {
    auto none = (*embed)(encoder, {});
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->empty());
  }
}

TEST_F(TextEncoderTest, BatchRowsMatchTheTextsEmbeddedAlone) {
  TextEncoder encoder = load("gemma");
  const std::vector<std::string> texts = {"alpha", "beta beta beta gamma delta", "  alpha  ", "gamma"};
  auto together = embed_documents(encoder, texts);
  ASSERT_TRUE(together) << together.error();
  ASSERT_EQ(together->size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    auto alone = embed_documents(encoder, {texts[i]});
    ASSERT_TRUE(alone) << alone.error();
    // Exact equality, not nearness: a text's row may not depend on the other texts in its batch or
    // on padding to the longest one. Every row still has unit length.
    EXPECT_EQ((*together)[i], alone->front()) << texts[i];
    EXPECT_NEAR(norm_of((*together)[i]), 1.0, 1e-6);
  }
  // Leading and trailing white space make no difference.
  EXPECT_EQ((*together)[0], (*together)[2]);
}

TEST_F(TextEncoderTest, TokensPastFiveHundredTwelveAreCut) {
  TextEncoder encoder = load("gemma");
  // Four prefix words, "beta", then 600 "alpha": 510 words fit beside the two
  // special tokens, so "alpha" is counted 505 times.
  auto vectors = embed_documents(encoder, {"beta " + repeat("alpha ", 600)});
  ASSERT_TRUE(vectors) << vectors.error();
  const Vector& v = vectors->front();
  const uint32_t alpha = *encoder.tokenizer.token_to_id("alpha");
  const uint32_t beta = *encoder.tokenizer.token_to_id("beta");
  // A ratio is compared because scaling to unit length divides every value by the same norm. Since
  // "beta" occurs once, the ratio is the count of "alpha": 512 − 2 special tokens − 4 prefix words
  // − 1 "beta" = 505.
  EXPECT_NEAR(v[alpha] / v[beta], 505.0, 1e-3);
}

TEST_F(TextEncoderTest, TextsAreCutAtEightThousandBytesBeforeTokenising) {
  TextEncoder encoder = load("gemma");
  // 450 words of 20 bytes with their blanks: 8,000 bytes hold 400 of them.
  const std::string word = "abcdefghijklmnopqrs";
  std::string text = repeat(word + " ", 450);
  auto vectors = embed_documents(encoder, {text});
  ASSERT_TRUE(vectors) << vectors.error();
  const Vector& v = vectors->front();
  // "title:" occurs once, so the ratio is the number of whole words kept: 8,000 / 20 = 400.
  EXPECT_NEAR(v[*encoder.tokenizer.token_to_id(word)] / v[*encoder.tokenizer.token_to_id("title:")], 400.0,
              1e-3);
}

TEST_F(TextEncoderTest, WiderOutputsAreCutBeforeScalingAndZeroStaysZero) {
  TextEncoder encoder = load("gemma");
  // "beyond" and both special tokens sit past the first 256 values.
  auto vectors = embed_batch(encoder, {"beyond beyond", "alpha beyond"});
  ASSERT_TRUE(vectors) << vectors.error();
  ASSERT_EQ(vectors->size(), 2u);
  // All of "beyond beyond" lies past value 256, so the kept part is all zero; a zero vector is
  // returned as it is rather than divided by its zero norm.
  EXPECT_EQ((*vectors)[0], Vector(256, 0.0f));
  // The cut comes first, so "alpha" alone is scaled to length one; scaling before the cut would
  // leave it shorter than one.
  expect_near_vector((*vectors)[1], unit_vector(encoder.tokenizer, {{"alpha", 1}}, 256), "kept part");
}

TEST_F(TextEncoderTest, OtherModelPoolsTheFirstTokenAndPrefixesQueriesOnly) {
  TextEncoder encoder = load("bge");
  EXPECT_EQ(encoder.model, "bge-small-en-v1.5@int8");
  EXPECT_EQ(encoder.dim, 384u);
  EXPECT_FALSE(encoder.gemma);
  EXPECT_TRUE(encoder.takes_token_types);

  // The first position holds the sentence sum plus ten times [CLS]; any
  // other position or a non-zero token type would show.
  auto docs = embed_documents(encoder, {" alpha ", "beta beta beta gamma"});
  ASSERT_TRUE(docs) << docs.error();
  expect_near_vector((*docs)[0],
                     unit_vector(encoder.tokenizer, {{"[CLS]", 11}, {"alpha", 1}, {"[SEP]", 1}}, 384),
                     "document");
  expect_near_vector(
      (*docs)[1],
      unit_vector(encoder.tokenizer, {{"[CLS]", 11}, {"beta", 3}, {"gamma", 1}, {"[SEP]", 1}}, 384),
      "longer document");
  auto classified = embed_for_classification(encoder, {"alpha"});
  ASSERT_TRUE(classified) << classified.error();
  // For bge, classification adds no prefix, so its vector equals the document vector exactly.
  EXPECT_EQ(classified->front(), (*docs)[0]);

  // The encoder is moved into the query encoder, so from here on the tokenizer is read through
  // query_encoder.encoder.
  QueryEncoder query_encoder{std::move(encoder), "bge-small-en-v1.5@int8"};
  auto query = embed_query(query_encoder, "alpha");
  ASSERT_TRUE(query) << query.error();
  // Only queries take the bge instruction prefix, whose seven words each count once next to the
  // text.
  std::map<std::string, double> expected{{"[CLS]", 11}, {"alpha", 1}, {"[SEP]", 1}};
  for (const char* word : {"Represent", "this", "sentence", "for", "searching", "relevant", "passages:"})
    expected[word] = 1;
  expect_near_vector(*query, unit_vector(query_encoder.encoder.tokenizer, expected, 384), "query");
}

TEST_F(TextEncoderTest, QueryEncoderCarriesTheModelIdentifier) {
  testing::make_text_model("bge", dir_.path());
  // load_query_encoder stores the model identifier in two places, on the query encoder and on its
  // inner encoder, and they must agree.
  auto encoder = load_query_encoder(dir_.path());
  ASSERT_TRUE(encoder) << encoder.error();
  EXPECT_EQ(encoder->model, "bge-small-en-v1.5@int8");
  EXPECT_EQ(encoder->encoder.model, encoder->model);
}

TEST_F(TextEncoderTest, LoadFailuresCarryTheirCause) {
  // Checking first that the runtime library loads means the failures below come from the model
  // files.
  ASSERT_EQ(onnxruntime_error(dir_.path()), std::nullopt);
  // Nothing in the folder: the fallback model's file is missing.
  auto missing = load_preferred_text_encoder(dir_.path());
  ASSERT_FALSE(missing);
  const std::string model = (dir_.path() / "bge-small-en-v1.5.int8.onnx").string();
  // Errors have the form "load <path>: <cause>"; here the cause is the runtime's own message about
  // the missing file.
  EXPECT_EQ(missing.error(), "load " + model + ": File at `" + model + "` does not exist");

  testing::make_text_model("bge", dir_.path());
  const fs::path tokenizer = dir_.path() / "bge-small-en-v1.5.tokenizer.json";
  // A tokenizer file that is cut off in the middle of its JSON must fail the load with the
  // tokenizer's path.
  dir_.write(tokenizer.filename().string(), "{\"model\": ");
  auto broken = load_preferred_text_encoder(dir_.path());
  ASSERT_FALSE(broken);
  // rfind(prefix, 0) == 0 tests whether the error begins with the prefix. The size check that
  // follows requires a non-empty cause after the prefix.
  EXPECT_EQ(broken.error().rfind("load " + tokenizer.string() + ": ", 0), 0u) << broken.error();
  EXPECT_GT(broken.error().size(), ("load " + tokenizer.string() + ": ").size());
}

// The weights of the preferred model live in its data file under the
// registry's name: the model does not load without it.
TEST_F(TextEncoderTest, ThePreferredModelReadsItsWeightsFromTheDataFile) {
  TextEncoder encoder = load("gemma");
  auto vectors = embed_documents(encoder, {"alpha"});
  ASSERT_TRUE(vectors) << vectors.error();
  fs::remove(dir_.path() / "model_quantized.onnx_data");
  // The spec for kTextModel is loaded directly. The error must name the gemma .onnx file, even
  // though the file removed was its data file.
  auto without = load_text_encoder(dir_.path(), model_spec(kTextModel));
  ASSERT_FALSE(without);
  EXPECT_EQ(
      without.error().rfind("load " + (dir_.path() / "embeddinggemma-300m.int8.onnx").string() + ": ", 0), 0u)
      << without.error();
}

// The hidden states are read by their name when an export lists another
// output first, and a model without hidden states is refused at load.
TEST_F(TextEncoderTest, TheHiddenStatesAreChosenByNameAndCheckedAtLoad) {
  TextEncoder plain = load("bge");
  auto expected = embed_documents(plain, {"alpha beta", "gamma"});
  ASSERT_TRUE(expected) << expected.error();

  // This export lists another output before the hidden states. Its vectors must equal the plain
  // export's exactly, which shows the output is chosen by name and not by position.
  testing::make_text_model("bge", dir_.path(), "pooled_first");
  auto pooled_first = load_preferred_text_encoder(dir_.path());
  ASSERT_TRUE(pooled_first) << pooled_first.error();
  auto vectors = embed_documents(*pooled_first, {"alpha beta", "gamma"});
  ASSERT_TRUE(vectors) << vectors.error();
  EXPECT_EQ(*vectors, *expected);

  testing::make_text_model("bge", dir_.path(), "pooled_only");
  auto pooled_only = load_preferred_text_encoder(dir_.path());
  ASSERT_FALSE(pooled_only);
  // The refusal gives the output's declared type and shape, [?, 384] of rank 2, beside the rank-3
  // shape the text stage needs.
  EXPECT_EQ(pooled_only.error(), (dir_.path() / "bge-small-en-v1.5.int8.onnx").string() +
                                     ": output `pooler_output` is declared float32 [?, 384]; the text stage "
                                     "needs float32 or float16 [?, ?, ?]");
}

}  // namespace
}  // namespace fenx
