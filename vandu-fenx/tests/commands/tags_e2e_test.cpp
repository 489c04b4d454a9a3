// `fenx tags bound` and `fenx tags vectors` run as the desktop app runs them:
// JSON on standard input, JSON on standard output, the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../stage_b/text/text_model_files.h"
#include "fenx_home.h"
#include "fenx_run.h"
#include "json/json_reader.h"
#include "tags/tag_vocabulary.h"
#include "taxonomy/taxonomy.h"
#include "tokenizer/tokenizer.h"

namespace fenx {
namespace {

using testing::FenxHome;
using testsupport::ProgramResult;

// The program in a private home with no models and no runtime library.
ProgramResult run_fenx(const FenxHome& home, const std::vector<std::string>& args, const std::string& input) {
  // Runs `tags bound` and `tags vectors` with JSON on standard input, checking the exact output
  // and the exit status. The first tests need no model: the empty update, input whose tags are all
  // already known, malformed input, an unreadable standard input, and the loader's error when a
  // model is needed. TagsWithModel links the runtime and generates a text model and its tokenizer
  // in the home's models folder. It then compares the printed vectors with unit word-count vectors
  // built from that same tokenizer, so each expected vector follows from the words alone.
  // parse_output and member record failures but still return a value, so a test keeps going.
  return testsupport::run_fenx_in(home.root(), args, input);
}

TEST(TagsBoundCommand, EmptyObjectPrintsThePrettyEmptyUpdate) {
  FenxHome home;
  const ProgramResult r = run_fenx(home, {"tags", "bound"}, "{}");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\n"
            "  \"added\": [],\n"
            "  \"counts\": {},\n"
            "  \"dim\": 0,\n"
            "  \"mapping\": {},\n"
            "  \"min_count\": 2,\n"
            "  \"model_version\": \"\",\n"
            "  \"promoted\": [],\n"
            "  \"threshold\": 0.8500000238418579,\n"
            "  \"vocabulary_size\": 0\n"
            "}\n");
  EXPECT_EQ(r.err, "");
}

TEST(TagsBoundCommand, RunsWithoutAModelWhenNothingIsNew) {
  FenxHome home;
  struct Case {
    std::vector<std::string> args;
    const char* input;
    const char* output;
  };
  // Vocabulary rows are [tag, count, vector]. In the first case "dev" is emitted twice, so its
  // count goes 1+2=3. With --min-count 0 even "food" at count 0 is promoted, and dim is 2, the
  // vector length. In the second case --reconcile merges "dev" into "development", whose vector is
  // identical, so their counts add to 6 and vocabulary_size is 1.
  const Case cases[] = {
      {{"tags", "bound", "--compact", "--min-count", "0", "--threshold=0.5"},
       R"({"vocabulary": [["dev", 1, [1, 0]], ["food", 0, [0, 1]]], "emitted": ["dev", "dev"]})",
       R"({"added":[],"counts":{"dev":3,"food":0},"dim":2,"mapping":{"dev":"dev"},"min_count":0,)"
       R"("model_version":"","promoted":["dev","food"],"threshold":0.5,"vocabulary_size":2})"
       "\n"},
      {{"tags", "bound", "--reconcile", "--compact"},
       R"({"vocabulary": [["dev", 2, [0.6, 0.8]], ["development", 4, [0.6, 0.8]]], "emitted": ["new"]})",
       R"({"added":[],"counts":{"development":6},"dim":2,"mapping":{"dev":"development","development":)"
       R"("development"},"min_count":2,"model_version":"","promoted":["development"],)"
       R"("threshold":0.8500000238418579,"vocabulary_size":1})"
       "\n"},
  };
  // One home serves both cases; neither writes anything that the other reads.
  for (const Case& c : cases) {
    const ProgramResult r = run_fenx(home, c.args, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.output);
    EXPECT_EQ(r.err, "");
  }
}

TEST(TagsBoundCommand, BadInputFailsWithNothingOnStandardOutput) {
  FenxHome home;
  struct Case {
    std::string input;
    const char* error;
  };
  // The two JSON errors carry the parser's location. The invalid UTF-8 byte is rejected before
  // parsing, so its message has no "parse stdin" prefix.
  const Case cases[] = {
      {R"({"vocabulary": [{"tag": "a"}]})", "error: parse stdin: missing field `vec` at line 1 column 28\n"},
      {"{}\n{}", "error: parse stdin: trailing characters at line 2 column 1\n"},
      {"{\"emitted\": [\"\xff\"]}", "error: stream did not contain valid UTF-8\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = run_fenx(home, {"tags", "bound"}, c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.error);
  }
}

TEST(TagsBoundCommand, UnreadableInputFailsWithTheSystemsErrorText) {
  // Standard input redirected from a folder: opening works, reading fails.
  FenxHome home;
  testsupport::ProgramRun program;
  // The shell redirects standard input from the home folder. $0 is the program and $1 is the
  // folder, and exec passes the program's own exit status back.
  program.executable = "/bin/sh";
  program.args = {"-c", "exec \"$0\" tags bound < \"$1\"", FENX_EXE, home.root().string()};
  program.env["HOME"] = home.root().string();
  program.env["VANDU_FENX_HOME"] = home.root().string();
  const ProgramResult r = testsupport::run_program(program);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Opening a folder for reading works, but reading it fails with error 21.
  EXPECT_EQ(r.err, "error: Is a directory (os error 21)\n");
}

TEST(TagsCommands, FailWithTheLoadersMessageWithoutAModel) {
  FenxHome home;
  struct Case {
    std::vector<std::string> args;
    const char* input;
  };
  // bound needs the model only to embed a new string, while vectors always needs it.
  const Case cases[] = {
      {{"tags", "bound"}, R"({"emitted": ["roofing"]})"},
      {{"tags", "vectors"}, ""},
  };
  for (const Case& c : cases) {
    const ProgramResult r = run_fenx(home, c.args, c.input);
    EXPECT_EQ(r.status, 1) << c.args[1];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("error: onnxruntime library not found at ", 0), 0u) << r.err;
  }
}

// With the generated stand-in for the preferred text model: every word of
// the tokenizer's vocabulary is its own axis, so a document's vector counts
// its words (with the "title: none | text:" prefix) and unknown words share
// the [UNK] axis.
class TagsWithModel : public ::testing::Test {
 protected:
  // The runtime is linked and the model generated before the tokenizer is loaded from the same
  // folder. A load failure ends SetUp and skips the test.
  void SetUp() override {
    testing::link_onnxruntime(home_.models());
    testing::make_text_model("gemma", home_.models());
    auto tokenizer =
        tok::Tokenizer::from_file((home_.models() / "embeddinggemma-300m.tokenizer.json").string());
    ASSERT_TRUE(tokenizer) << tokenizer.error();
    tokenizer_ = std::make_unique<tok::Tokenizer>(std::move(*tokenizer));
  }

  // The unit vector of a document made of `words` after the document prefix.
  std::vector<float> document_vector(std::map<std::string, double> words) const {
    // Each prefix word adds one count, so every document vector shares these four axes.
    for (const char* prefix_word : {"title:", "none", "|", "text:"}) words[prefix_word] += 1;
    return testing::unit_vector(*tokenizer_, words, kDim);
  }

  // 256 matches the "dim" the program reports for this model.
  static constexpr size_t kDim = 256;
  FenxHome home_;
  std::unique_ptr<tok::Tokenizer> tokenizer_;
};

// Expects status 0 and output that parses; after a failure it returns whatever value the parse
// left.
JsonValue parse_output(const ProgramResult& r) {
  EXPECT_EQ(r.status, 0) << r.err;
  JsonValue value;
  Status s = read_json_text(r.out, value);
  EXPECT_TRUE(s) << s.error() << "\n" << r.out;
  return value;
}

std::vector<float> floats(const JsonValue& array) {
  std::vector<float> out;
  for (const JsonValue& x : array.as_array()) out.push_back(static_cast<float>(x.as_double()));
  return out;
}

const JsonValue& member(const JsonValue& object, std::string_view key) {
  // A static empty value is returned for a missing key, so the caller never dereferences null.
  static const JsonValue kMissing;
  const JsonValue* found = object.find(key);
  EXPECT_NE(found, nullptr) << key;
  return found ? *found : kMissing;
}

TEST_F(TagsWithModel, VectorsEmbedGlossesOrTheTagItself) {
  // A user taxonomy: "alpha beta" has no gloss, so its own words are
  // embedded; "cpp" embeds its gloss, three words the tokenizer does not know.
  home_.write("models/taxonomy.json",
              R"({"version": "t", "categories": [{"id": "c", "modality": "text", "threshold": 0.5,
                  "vandu_tags": ["cpp", "alpha beta", "url"]}]})");
  const ProgramResult r = run_fenx(home_, {"tags", "vectors", "--compact"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Compact output is the whole table on a single line.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "compact output is one line";
  const JsonValue table = parse_output(r);

  Result<Taxonomy> taxonomy = parse_taxonomy(home_.read("models/taxonomy.json"));
  ASSERT_TRUE(taxonomy.ok());
  // gloss_hash equals the hash computed from the same taxonomy file.
  EXPECT_EQ(member(table, "gloss_hash").as_string(), compute_gloss_hash(*taxonomy));
  EXPECT_EQ(member(table, "model_version").as_string(), "embeddinggemma-300m@int8-mrl256");
  EXPECT_EQ(member(table, "dim").as_double(), 256.0);

  const std::vector<std::string> vocabulary = tag_vocabulary(*taxonomy);
  const JsonValue::Array& tags = member(table, "tags").as_array();
  // Tags come in tag_vocabulary order, each with its own unit-length vector within 1e-5.
  ASSERT_EQ(tags.size(), vocabulary.size());
  std::map<std::string, std::vector<float>> vectors;
  for (size_t i = 0; i < tags.size(); ++i) {
    EXPECT_EQ(member(tags[i], "tag").as_string(), vocabulary[i]);
    vectors[vocabulary[i]] = floats(member(tags[i], "vec"));
    EXPECT_NEAR(testing::norm_of(vectors[vocabulary[i]]), 1.0, 1e-5) << vocabulary[i];
  }
  EXPECT_EQ(vocabulary.front(), "alpha beta");
  testing::expect_near_vector(vectors["alpha beta"], document_vector({{"alpha", 1}, {"beta", 1}}),
                              "alpha beta");
  // The gloss of "cpp" is three words the tokenizer does not know, so all three count on the [UNK]
  // axis.
  testing::expect_near_vector(vectors["cpp"], document_vector({{"[UNK]", 3}}), "cpp");
}

TEST_F(TagsWithModel, BoundEmbedsNewStringsOnceAndLaterRunsSnapOntoThem) {
  // "alpha" and "beta" share only the prefix words: cosine 0.8, two facets.
  const ProgramResult first =
      run_fenx(home_, {"tags", "bound", "--compact"}, R"({"emitted": ["beta", "alpha", "beta"]})");
  const JsonValue update = parse_output(first);
  EXPECT_EQ(member(update, "model_version").as_string(), "embeddinggemma-300m@int8-mrl256");
  EXPECT_EQ(member(update, "dim").as_double(), 256.0);
  EXPECT_EQ(member(update, "mapping").to_compact(), R"({"alpha":"alpha","beta":"beta"})");
  EXPECT_EQ(member(update, "counts").to_compact(), R"({"alpha":1,"beta":2})");
  // Only "beta", with count 2, reaches the default min_count of 2.
  EXPECT_EQ(member(update, "promoted").to_compact(), R"(["beta"])");
  const JsonValue::Array& added = member(update, "added").as_array();
  ASSERT_EQ(added.size(), 2u);
  // The added rows are checked as alpha first, then beta.
  EXPECT_EQ(member(added[0], "tag").as_string(), "alpha");
  EXPECT_EQ(member(added[1], "count").as_double(), 2.0);
  testing::expect_near_vector(floats(member(added[0], "vec")), document_vector({{"alpha", 1}}), "alpha");
  testing::expect_near_vector(floats(member(added[1], "vec")), document_vector({{"beta", 1}}), "beta");

  // The app stores the added rows and passes them back. "alpha beta" is
  // equally close to both (cosine 0.913): the later representative wins.
  const std::string vocabulary = "[" + added[0].to_compact() + "," + added[1].to_compact() + "]";
  const ProgramResult second =
      run_fenx(home_, {"tags", "bound", "--compact"},
               R"({"vocabulary": )" + vocabulary + R"(, "emitted": ["alpha beta"]})");
  const JsonValue next = parse_output(second);
  EXPECT_EQ(member(next, "mapping").to_compact(), R"({"alpha beta":"beta"})");
  // Snapping adds the emitted count to the representative: beta 2+1=3.
  EXPECT_EQ(member(next, "counts").to_compact(), R"({"alpha":1,"beta":3})");
  EXPECT_EQ(member(next, "vocabulary_size").as_double(), 2.0);
  ASSERT_EQ(member(next, "added").as_array().size(), 1u);
  EXPECT_EQ(member(member(next, "added").as_array()[0], "tag").as_string(), "alpha beta");
}

}  // namespace
}  // namespace fenx
