/*
 * Tests the tag-binding pipeline piece by piece and then whole. The pieces are reading the bound
 * input in its object and array forms, single-precision similarity, rep ordering, absorbing
 * emitted tags into a vocabulary, reconciling a vocabulary with itself and promoting tags by
 * count. Whole bind_tags runs use FakeModel as the embedding loader. It records each load and each
 * batch, so tests can check that a model is loaded only when new strings must be embedded. rep and
 * tags_and_counts build Rep lists and flatten them so that order and counts fit in one comparison.
 */
#include "tags/tag_binding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace fenx {
namespace {

using Vec = std::vector<float>;

// Hands out a fake model that returns a fixed vector per text and records
// every load and every batch it was asked to embed.
struct FakeModel {
  // Each text the model is asked to embed must have an entry here, because the embed step looks it
  // up with at(), which throws for a missing key.
  std::map<std::string, Vec> vectors;
  // Counts loader invocations, so tests can assert that known tags, empty input and reconcile mode
  // never load a model.
  int loads = 0;
  std::vector<std::vector<std::string>> batches;
  // load_error makes the loader fail before any embedder exists; embed_error lets loading succeed
  // and makes the embed call fail afterwards.
  std::optional<std::string> load_error;
  std::optional<std::string> embed_error;

  // The returned loader and every embedder it builds capture this, so the FakeModel must outlive
  // the whole bind_tags call.
  TagEmbedderLoader loader() {
    return [this]() -> Result<TagEmbedder> {
      ++loads;
      if (load_error) return make_error(*load_error);
      TagEmbedder embedder;
      // When a model is loaded, these values become the run's model_version and dim; the roofing
      // test shows dim 2 even though the vocabulary vectors have length 3.
      embedder.model = "fake@1";
      embedder.dim = 2;
      embedder.embed_documents = [this](const std::vector<std::string>& texts) -> Result<std::vector<Vec>> {
        // The batch is recorded before the error check, so a failing embed still appears in
        // batches.
        batches.push_back(texts);
        if (embed_error) return make_error(*embed_error);
        std::vector<Vec> out;
        for (const std::string& text : texts) out.push_back(vectors.at(text));
        return out;
      };
      return embedder;
    };
  }
};

// Builds a Rep in field order tag, count, vec. The absorb tests give emitted tags empty vectors
// when their vector is never consulted.
Rep rep(std::string tag, uint32_t count, Vec vec) { return Rep{std::move(tag), count, std::move(vec)}; }

// Drops the vectors so that order, duplicates and counts can be compared against a literal list.
std::vector<std::pair<std::string, uint32_t>> tags_and_counts(const std::vector<Rep>& reps) {
  std::vector<std::pair<std::string, uint32_t>> out;
  for (const Rep& r : reps) out.emplace_back(r.tag, r.count);
  return out;
}

// ---- reading the input ----

TEST(BoundInput, ReadsBothFormsAndSkipsUnknownKeys) {
  struct Case {
    const char* text;
    size_t vocabulary;
    size_t emitted;
  };
  // Covers an empty object, surrounding whitespace, unknown keys with nested values being skipped,
  // object-form and array-form Reps, and the top-level array form [vocabulary, emitted]. Trailing
  // elements of that array may be left out: [[]] and [] both read as empty.
  const Case cases[] = {
      {"{}", 0, 0},
      {"  {}\r\n\t", 0, 0},
      {R"({"note": {"deep": [1, {"x": null}]}, "emitted": ["a", "a"]})", 0, 2},
      {R"({"vocabulary": [{"vec": [1, 0.5], "tag": "dev", "extra": true}]})", 1, 0},
      {R"({"vocabulary": [["dev", 3, [1, 0]]], "emitted": ["x"]})", 1, 1},
      {R"([[["dev", 3, [1]], {"tag": "b", "vec": []}], ["x", "y"]])", 2, 2},
      {R"([[]])", 0, 0},
      {"[]", 0, 0},
  };
  // ASSERT stops at the first case that fails to parse, so later cases are not reported until it
  // passes.
  for (const Case& c : cases) {
    Result<Input> input = parse_bound_input(c.text);
    ASSERT_TRUE(input.ok()) << c.text << ": " << input.error();
    EXPECT_EQ(input->vocabulary.size(), c.vocabulary) << c.text;
    EXPECT_EQ(input->emitted.size(), c.emitted) << c.text;
  }
}

TEST(BoundInput, KeepsValuesExactly) {
  // The tag keeps its case and spaces, 4294967295 is the largest count a u32 accepts, and emitted
  // strings stay as given, duplicates included.
  Result<Input> input = parse_bound_input(
      R"({"vocabulary": [["Dev Ops ", 4294967295, [0.1, -2e-3, 7]], {"tag": "b", "vec": [1]}],
                            "emitted": [" Dev", "dev", " Dev"]})");
  ASSERT_TRUE(input.ok()) << input.error();
  ASSERT_EQ(input->vocabulary.size(), 2u);
  EXPECT_EQ(input->vocabulary[0].tag, "Dev Ops ");
  EXPECT_EQ(input->vocabulary[0].count, 4294967295u);
  EXPECT_EQ(input->vocabulary[0].vec, (Vec{0.1f, -2e-3f, 7.0f}));
  EXPECT_EQ(input->vocabulary[1].count, 0u);  // absent count reads 0
  EXPECT_EQ(input->emitted, (std::vector<std::string>{" Dev", "dev", " Dev"}));
}

TEST(BoundInput, ErrorsCarryTheReadersMessageAndPosition) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each message is the reader's own text behind a "parse stdin: " prefix, with the line and
  // column where reading stopped. Duplicate fields, counts outside u32, array-form Reps without
  // exactly three elements and an Input array with more than two elements are all rejected.
  const Case cases[] = {
      {"", "parse stdin: EOF while parsing a value at line 1 column 0"},
      {"\"x\"", "parse stdin: invalid type: string \"x\", expected struct Input at line 1 column 3"},
      {"{} x", "parse stdin: trailing characters at line 1 column 4"},
      {R"({"vocabulary":[{"tag":"a"}]})", "parse stdin: missing field `vec` at line 1 column 26"},
      {R"({"vocabulary":[{"count":1}]})", "parse stdin: missing field `tag` at line 1 column 26"},
      {R"({"emitted":[],"emitted":[]})", "parse stdin: duplicate field `emitted` at line 1 column 23"},
      {R"({"vocabulary":[{"tag":"a","vec":[],"tag":"b"}]})",
       "parse stdin: duplicate field `tag` at line 1 column 40"},
      {R"({"vocabulary":[{"tag":"a","count":4294967296,"vec":[]}]})",
       "parse stdin: invalid value: integer `4294967296`, expected u32 at line 1 column 44"},
      {R"({"vocabulary":[{"tag":"a","count":-1,"vec":[]}]})",
       "parse stdin: invalid value: integer `-1`, expected u32 at line 1 column 36"},
      {R"({"vocabulary":[5]})",
       "parse stdin: invalid type: integer `5`, expected struct Rep at line 1 column 16"},
      {R"({"vocabulary":[["a"]]})",
       "parse stdin: invalid length 1, expected struct Rep with 3 elements at line 1 column 20"},
      {R"({"vocabulary":[["a",1]]})",
       "parse stdin: invalid length 2, expected struct Rep with 3 elements at line 1 column 22"},
      {R"({"vocabulary":[["a",1,[],0]]})",
       "parse stdin: invalid length 4, expected struct Rep with 3 elements at line 1 column 27"},
      {R"([[],[],1])",
       "parse stdin: invalid length 3, expected struct Input with 2 elements at line 1 column 9"},
      {R"({"emitted":[1]})", "parse stdin: invalid type: integer `1`, expected a string at line 1 column 13"},
      {R"({"vocabulary":[{"tag":"a","vec":["1"]}]})",
       "parse stdin: invalid type: string \"1\", expected f32 at line 1 column 36"},
      {"{\"emitted\":\n[\"a\",]}", "parse stdin: trailing comma at line 2 column 6"},
  };
  // Messages are compared as whole strings, so any change to wording or position reporting breaks
  // these cases.
  for (const Case& c : cases) {
    Result<Input> input = parse_bound_input(c.text);
    ASSERT_FALSE(input.ok()) << c.text;
    EXPECT_EQ(input.error(), c.message) << c.text;
  }
}

// ---- similarity and order ----

TEST(TagSimilarity, SumsTheCommonComponentsInSinglePrecision) {
  // The sum runs over the shorter length only: 1*0.5 + 0.5*2 = 1.5, and the third component of the
  // first vector is ignored.
  EXPECT_EQ(tag_similarity({1.0f, 0.5f, 7.0f}, {0.5f, 2.0f}), 1.5f);
  // With no common components the sum is zero.
  EXPECT_EQ(tag_similarity({}, {1.0f}), 0.0f);
  // In index order and single precision 1e8 + 1 rounds back to 1e8, so the
  // sum is 0; a double accumulator or another order would give 1.
  EXPECT_EQ(tag_similarity({1e8f, 1.0f, -1e8f}, {1.0f, 1.0f, 1.0f}), 0.0f);
}

TEST(RepOrder, CountDescendingThenTagBytesStable) {
  // Count comes first, so c (9) leads. Ties sort by raw bytes, which puts "Z" (0x5A) before "a"
  // and the two-byte UTF-8 tag after every ASCII tag.
  std::vector<Rep> reps = {rep("b", 1, {1}), rep("ab", 1, {}), rep("a", 1, {}),       rep("Z", 1, {}),
                           rep("c", 9, {}),  rep("b", 1, {2}), rep("\xc3\xa9", 1, {})};
  sort_in_rep_order(reps);
  EXPECT_EQ(tags_and_counts(reps),
            (std::vector<std::pair<std::string, uint32_t>>{
                {"c", 9}, {"Z", 1}, {"a", 1}, {"ab", 1}, {"b", 1}, {"b", 1}, {"\xc3\xa9", 1}}));
  EXPECT_EQ(reps[4].vec, Vec{1});  // equal entries keep their input order
  EXPECT_EQ(reps[5].vec, Vec{2});
}

// ---- absorption ----

TEST(AbsorbEmitted, KnownTagsAddTheirCountsAndMapToThemselves) {
  // The vocabulary holds "dev" twice and "food" with count 0, to show where added counts land.
  std::vector<Rep> vocabulary = {rep("dev", 5, {1, 0}), rep("dev", 1, {0, 1}), rep("food", 0, {0, 1})};
  // Emitted tags that already exist need no vector; 3 goes to the first "dev" (5 to 8) and 2 to
  // "food" (0 to 2).
  const TagMapping mapping = absorb_emitted(vocabulary, {rep("dev", 3, {}), rep("food", 2, {})}, 0.85f);
  EXPECT_EQ(mapping, (TagMapping{{"dev", "dev"}, {"food", "food"}}));
  // The first entry holding the tag receives the count.
  EXPECT_EQ(tags_and_counts(vocabulary),
            (std::vector<std::pair<std::string, uint32_t>>{{"dev", 8}, {"dev", 1}, {"food", 2}}));
}

TEST(AbsorbEmitted, NewStringsInRepOrderMatchEarlierNewRepresentatives) {
  std::vector<Rep> vocabulary;
  // Taken as b (count 2), then a and c (count 1, by tag): b is kept, a is
  // the same direction as b and snaps onto it, c is orthogonal and kept.
  const TagMapping mapping = absorb_emitted(
      vocabulary, {rep("a", 1, {0.8f, 0.6f}), rep("c", 1, {0, 1}), rep("b", 2, {0.8f, 0.6f})}, 0.85f);
  // The similarity of a and b is 0.64 + 0.36 = 1.0, which reaches 0.85, so a maps to b. For c and
  // b it is 0.6, so c stays its own representative.
  EXPECT_EQ(mapping, (TagMapping{{"a", "b"}, {"b", "b"}, {"c", "c"}}));
  // b's count is its own 2 plus a's 1.
  EXPECT_EQ(tags_and_counts(vocabulary), (std::vector<std::pair<std::string, uint32_t>>{{"b", 3}, {"c", 1}}));
  // The kept representative holds the vector of the entry that was taken first, which is b.
  EXPECT_EQ(vocabulary[0].vec, (Vec{0.8f, 0.6f}));
}

TEST(AbsorbEmitted, ThresholdIsInclusiveInSinglePrecision) {
  const Vec unit_x = {1, 0};
  // 0.6*1 + 0.8*0 gives a similarity of 0.6f, the value the cases below probe around.
  const float similarity = tag_similarity({0.6f, 0.8f}, unit_x);
  struct Case {
    float threshold;
    const char* representative;
  };
  // At the similarity itself and one float below it, "new" snaps onto x, so the test is similarity
  // >= threshold. One float above it, or a NaN threshold, makes the comparison false and "new" is
  // kept.
  const Case cases[] = {
      {similarity, "x"},
      {std::nextafter(similarity, 0.0f), "x"},
      {std::nextafter(similarity, 1.0f), "new"},
      {std::numeric_limits<float>::quiet_NaN(), "new"},
  };
  for (const Case& c : cases) {
    std::vector<Rep> vocabulary = {rep("x", 1, unit_x)};
    const TagMapping mapping = absorb_emitted(vocabulary, {rep("new", 1, {0.6f, 0.8f})}, c.threshold);
    EXPECT_EQ(mapping.at("new"), c.representative) << c.threshold;
    // A kept new string grows the vocabulary from 1 to 2 entries; a snapped one leaves it at 1.
    EXPECT_EQ(vocabulary.size(), std::string(c.representative) == "x" ? 1u : 2u);
  }
}

TEST(AbsorbEmitted, OfEquallySimilarRepresentativesTheLastWins) {
  std::vector<Rep> vocabulary = {rep("first", 1, {1, 0}), rep("second", 1, {1, 0}), rep("other", 1, {0, 1})};
  // first and second both score 1.0, and the later one is taken. second gets 1 + 4 = 5.
  const TagMapping mapping = absorb_emitted(vocabulary, {rep("new", 4, {1, 0})}, 0.85f);
  EXPECT_EQ(mapping.at("new"), "second");
  EXPECT_EQ(tags_and_counts(vocabulary),
            (std::vector<std::pair<std::string, uint32_t>>{{"first", 1}, {"second", 5}, {"other", 1}}));
}

TEST(AbsorbEmitted, TheBestMatchsCountGoesToTheFirstEntryWithItsTag) {
  // The best match is the second "q" (last among equals with "p"), but the
  // count goes to the first "q", whose vector did not match at all.
  std::vector<Rep> vocabulary = {rep("p", 1, {0, 1}), rep("q", 1, {1, 0}), rep("q", 7, {0, 1})};
  // p and the second q both score 1 against {0,1}, and the first q scores 0. The later of the tied
  // pair is the second q, yet its 2 lands on the first q, giving 1 + 2 = 3.
  const TagMapping mapping = absorb_emitted(vocabulary, {rep("new", 2, {0, 1})}, 0.85f);
  EXPECT_EQ(mapping.at("new"), "q");
  EXPECT_EQ(tags_and_counts(vocabulary),
            (std::vector<std::pair<std::string, uint32_t>>{{"p", 1}, {"q", 3}, {"q", 7}}));
}

TEST(AbsorbEmitted, NotANumberSimilarityNeverWins) {
  const float inf = std::numeric_limits<float>::infinity();
  // broken scores 1*inf + 1e-30*(-inf), which is inf - inf, a NaN. good scores 1.
  std::vector<Rep> vocabulary = {rep("good", 1, {1, 0}), rep("broken", 1, {inf, -inf})};
  // A NaN fails every comparison, so it never replaces the best match or passes the threshold.
  const TagMapping mapping = absorb_emitted(vocabulary, {rep("new", 1, {1, 1e-30f})}, 0.85f);
  EXPECT_EQ(mapping.at("new"), "good");
}

TEST(AbsorbEmitted, CountsStopAtTheLargestValue) {
  std::vector<Rep> vocabulary = {rep("dev", 4294967290u, {1, 0})};
  // "dev" adds 10 to 4294967290, which stops at the u32 maximum. "devel" then scores 1 against
  // dev, snaps onto it and adds 10 more, and the count stays at the cap.
  absorb_emitted(vocabulary, {rep("dev", 10, {}), rep("devel", 10, {1, 0})}, 0.85f);
  EXPECT_EQ(vocabulary[0].count, 4294967295u);
}

// ---- reconciliation and promotion ----

TEST(ReconcileVocabulary, MatchingEntriesMergeIntoTheFirstInRepOrder) {
  // In rep order development (9) comes first and is kept. dev scores 1 against it and merges,
  // giving 9 + 2 = 11; roof scores 0 and is kept.
  const std::vector<Rep> vocabulary = {rep("dev", 2, {0.8f, 0.6f}), rep("development", 9, {0.8f, 0.6f}),
                                       rep("roof", 1, {0, 1})};
  const Reconciled result = reconcile_vocabulary(vocabulary, 0.85f);
  EXPECT_EQ(result.mapping,
            (TagMapping{{"dev", "development"}, {"development", "development"}, {"roof", "roof"}}));
  EXPECT_EQ(tags_and_counts(result.vocabulary),
            (std::vector<std::pair<std::string, uint32_t>>{{"development", 11}, {"roof", 1}}));
}

TEST(ReconcileVocabulary, EqualTagsMergeOnlyWhenTheirVectorsMatch) {
  // Rep order puts count 2 first. The vectors score 0, so both entries stay, and the mapping has
  // the single key "t" because it is keyed by tag.
  const Reconciled apart = reconcile_vocabulary({rep("t", 1, {1, 0}), rep("t", 2, {0, 1})}, 0.85f);
  EXPECT_EQ(tags_and_counts(apart.vocabulary),
            (std::vector<std::pair<std::string, uint32_t>>{{"t", 2}, {"t", 1}}));
  EXPECT_EQ(apart.mapping, (TagMapping{{"t", "t"}}));
  // With equal vectors the score is 1, so the entries merge into one of count 3.
  const Reconciled together = reconcile_vocabulary({rep("t", 1, {1, 0}), rep("t", 2, {1, 0})}, 0.85f);
  EXPECT_EQ(tags_and_counts(together.vocabulary), (std::vector<std::pair<std::string, uint32_t>>{{"t", 3}}));
}

TEST(ReconcileVocabulary, LaterEntriesCompareOnlyWithKeptOnes) {
  // a is kept; b matches a; c would match b but not a, and b was not kept.
  const Reconciled result = reconcile_vocabulary(
      {rep("a", 3, {1, 0}), rep("b", 2, {0.9f, 0.43589f}), rep("c", 1, {0.6f, 0.8f})}, 0.85f);
  EXPECT_EQ(result.mapping, (TagMapping{{"a", "a"}, {"b", "a"}, {"c", "c"}}));
  EXPECT_EQ(tags_and_counts(result.vocabulary),
            (std::vector<std::pair<std::string, uint32_t>>{{"a", 5}, {"c", 1}}));
}

TEST(PromoteTags, ByThresholdInByteOrderWithRepeats) {
  const std::vector<Rep> vocabulary = {rep("zeta", 9, {}), rep("Alpha", 2, {}), rep("mid", 1, {}),
                                       rep("alpha", 3, {}), rep("zeta", 2, {})};
  struct Case {
    uint32_t min_count;
    std::vector<std::string> promoted;
  };
  // A tag is promoted when its count is at least min_count, and the output is in byte order. Each
  // passing entry adds one item, so "zeta" appears twice at 0 and 2 but only once at 3, where only
  // its count-9 entry passes.
  const Case cases[] = {
      {0, {"Alpha", "alpha", "mid", "zeta", "zeta"}},
      {2, {"Alpha", "alpha", "zeta", "zeta"}},
      {3, {"alpha", "zeta"}},
      {10, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(promote_tags(vocabulary, c.min_count), c.promoted) << c.min_count;
}

// ---- one whole run ----

std::string run_compact(const char* input_text, const BindOptions& options, FakeModel& model) {
  // On failure it records a test failure and returns "", so the caller's string comparison fails
  // as well.
  Result<Input> input = parse_bound_input(input_text);
  EXPECT_TRUE(input.ok()) << input.error();
  if (!input.ok()) return "";
  // The loader is passed in rather than a model, which lets bind_tags skip loading when nothing
  // needs embedding.
  Result<JsonValue> out = bind_tags(*input, options, model.loader());
  EXPECT_TRUE(out.ok()) << out.error();
  return out.ok() ? out->to_compact() : "";
}

TEST(BindTags, EmptyInputEchoesTheOptions) {
  FakeModel model;
  // The default threshold 0.85f is printed widened to double as 0.8500000238418579, with min_count
  // 2. Keys come out in sorted order, and dim and model_version are empty when nothing is
  // embedded.
  EXPECT_EQ(run_compact("{}", BindOptions{}, model),
            R"({"added":[],"counts":{},"dim":0,"mapping":{},"min_count":2,"model_version":"",)"
            R"("promoted":[],"threshold":0.8500000238418579,"vocabulary_size":0})");
  // The fields are threshold, min_count and the reconcile flag; the reconcile test passes true as
  // the third one.
  EXPECT_EQ(run_compact("{}", BindOptions{0.5f, 7, false}, model),
            R"({"added":[],"counts":{},"dim":0,"mapping":{},"min_count":7,"model_version":"",)"
            R"("promoted":[],"threshold":0.5,"vocabulary_size":0})");
  EXPECT_EQ(model.loads, 0);
}

TEST(BindTags, KnownTagsLoadNoModel) {
  FakeModel model;
  // The known tag gets 1 + 2 emitted = 3. Without a model, dim is taken from the vocabulary vector
  // (3) and model_version stays empty.
  EXPECT_EQ(
      run_compact(R"({"vocabulary":[{"tag":"dev","count":1,"vec":[1,0,0]}],"emitted":["dev","dev"]})",
                  BindOptions{}, model),
      R"({"added":[],"counts":{"dev":3},"dim":3,"mapping":{"dev":"dev"},"min_count":2,"model_version":"",)"
      R"("promoted":["dev"],"threshold":0.8500000238418579,"vocabulary_size":1})");
  EXPECT_EQ(model.loads, 0);
}

TEST(BindTags, ARepeatedNewStringIsEmbeddedOnceAndPromoted) {
  FakeModel model;
  // Only the two distinct new strings need vectors, since "development" is already in the
  // vocabulary.
  model.vectors["roofing"] = {0.6f, 0.8f};
  model.vectors["dev"] = {1, 0};
  EXPECT_EQ(
      run_compact(
          R"({"vocabulary":[["development",18,[1,0,0]]],"emitted":["roofing","dev","roofing","roofing"]})",
          BindOptions{}, model),
      R"({"added":[{"count":1,"tag":"dev","vec":[1.0,0.0]},)"
      R"({"count":3,"tag":"roofing","vec":[0.6000000238418579,0.800000011920929]}],)"
      R"("counts":{"development":19,"roofing":3},"dim":2,"mapping":{"dev":"development","roofing":"roofing"},)"
      R"("min_count":2,"model_version":"fake@1","promoted":["development","roofing"],)"
      R"("threshold":0.8500000238418579,"vocabulary_size":2})");
  EXPECT_EQ(model.loads, 1);
  ASSERT_EQ(model.batches.size(), 1u);
  // Each distinct new string is sent once, all in a single batch in byte order, not in rep order.
  EXPECT_EQ(model.batches[0], (std::vector<std::string>{"dev", "roofing"}));
}

TEST(BindTags, ReconcileIgnoresEmittedAndLoadsNoModel) {
  FakeModel model;
  // With reconcile set, the emitted "new" is ignored and no model is loaded. dev merges into
  // development, 2 + 5 = 7.
  EXPECT_EQ(run_compact(R"({"vocabulary":[["dev",2,[1,0]],["development",5,[1,0]]],"emitted":["new"]})",
                        BindOptions{0.85f, 2, true}, model),
            R"({"added":[],"counts":{"development":7},"dim":2,"mapping":{"dev":"development",)"
            R"("development":"development"},"min_count":2,"model_version":"","promoted":["development"],)"
            R"("threshold":0.8500000238418579,"vocabulary_size":1})");
  EXPECT_EQ(model.loads, 0);
}

TEST(BindTags, CountsShowTheLaterOfTwoEntriesWithOneTag) {
  FakeModel model;
  // Both entries are kept because their vectors score 0. "counts" is keyed by tag and shows 1, the
  // later entry in rep order, while "promoted" lists "t" once because only the count-5 entry
  // reaches 2.
  EXPECT_EQ(run_compact(R"({"vocabulary":[["t",5,[1,0]],["t",1,[0,1]]]})", BindOptions{}, model),
            R"({"added":[],"counts":{"t":1},"dim":2,"mapping":{},"min_count":2,"model_version":"",)"
            R"("promoted":["t"],"threshold":0.8500000238418579,"vocabulary_size":2})");
}

TEST(BindTags, ModelFailuresEndTheRun) {
  struct Case {
    std::optional<std::string> load_error;
    std::optional<std::string> embed_error;
    std::string message;
  };
  // The first case fails in the loader and the second in the embed call; either message becomes
  // the run's error unchanged.
  const Case cases[] = {
      {"text model missing", std::nullopt, "text model missing"},
      {std::nullopt, "tokenize: bad", "tokenize: bad"},
  };
  for (const Case& c : cases) {
    FakeModel model;
    model.load_error = c.load_error;
    model.embed_error = c.embed_error;
    Result<Input> input = parse_bound_input(R"({"emitted":["x"]})");
    ASSERT_TRUE(input.ok());
    Result<JsonValue> out = bind_tags(*input, BindOptions{}, model.loader());
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), c.message);
  }
}

}  // namespace
}  // namespace fenx
