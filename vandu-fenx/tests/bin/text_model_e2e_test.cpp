// `fenx embed` and `fenx classify --vectors` run against a models folder
// holding generated stand-ins for the text model (make_text_models.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../stage_b/text/text_model_files.h"
#include "json/json_reader.h"
#include "run_program.h"
#include "temp_dir.h"
#include "tokenizer/tokenizer.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testsupport::ProgramResult;

// The model id that every gemma run must report, both in the embedding object and under
// model_versions.emb.
constexpr const char* kGemmaId = "embeddinggemma-300m@int8-mrl256";

// Each test gets a fresh temporary home; every run points HOME and VANDU_FENX_HOME at it, so
// installed models and the head cache checked later exist only there and go away with the fixture.
class TextModelE2e : public ::testing::Test {
 protected:
  fs::path models() const { return home_.path() / "models"; }

  // The models folder with the runtime library and, unless "none", a model.
  void install(const std::string& kind) {
    // The runtime library is linked even for "none", so that case fails on the missing model
    // rather than the runtime. Only the last check of
    // WithoutAnOptionOrWithoutAModelTheCommandFails removes the folder entirely to reach the
    // loader's error.
    testing::link_onnxruntime(models());
    if (kind != "none") testing::make_text_model(kind, models());
  }

  // Runs the built program with these arguments and standard input and returns its status, output
  // and error text. ORT_DYLIB_PATH and FENX_THREADS are set to std::nullopt in the run's
  // environment, so the run does not depend on how the test itself was started.
  ProgramResult fenx(std::vector<std::string> args, std::string input = "") const {
    testsupport::ProgramRun run;
    run.executable = FENX_EXE;
    run.args = std::move(args);
    run.stdin_text = std::move(input);
    run.env["HOME"] = home_.path().string();
    run.env["VANDU_FENX_HOME"] = home_.path().string();
    run.env["ORT_DYLIB_PATH"] = std::nullopt;
    run.env["FENX_THREADS"] = std::nullopt;
    return testsupport::run_program(run);
  }

  // Reads the tokenizer file that install("gemma") put in models(). A failed lookup is recorded as
  // a test failure and yields 0, so the caller writes element 0 instead of indexing past the 256
  // elements.
  uint32_t id_of(const std::string& token) const {
    auto tokenizer = tok::Tokenizer::from_file((models() / "embeddinggemma-300m.tokenizer.json").string());
    EXPECT_TRUE(tokenizer) << tokenizer.error();
    auto id = tokenizer->token_to_id(token);
    EXPECT_TRUE(id) << token;
    return id.value_or(0);
  }

  testsupport::TempDir home_;
};

// Parses program output as JSON. On failure the parse error and the offending text are reported,
// and the value is returned as read_json_text left it.
JsonValue parse(const std::string& text) {
  JsonValue value;
  Status s = read_json_text(text, value);
  EXPECT_TRUE(s) << s.error() << "\n" << text;
  return value;
}

TEST_F(TextModelE2e, QueryPrintsDimModelAndVectorPrettyOrCompact) {
  install("gemma");
  // "task: search result | query: alpha": six words, each 1/sqrt(6) as a
  // float, widened to double.
  std::vector<std::string> elements(256, "0.0");
  for (const char* word : {"task:", "search", "result", "|", "query:", "alpha"})
    elements[id_of(word)] = "0.40824827551841736";
  // Compact form: no blanks, elements joined by commas, and one trailing newline after the closing
  // brace.
  std::string compact = std::string(R"({"dim":256,"model":")") + kGemmaId + R"(","vector":[)";
  // Pretty form: keys indented by two spaces, one element per line indented by four, and no comma
  // after the last element.
  std::string pretty =
      std::string("{\n  \"dim\": 256,\n  \"model\": \"") + kGemmaId + "\",\n  \"vector\": [\n";
  for (size_t i = 0; i < elements.size(); ++i) {
    compact += (i ? "," : "") + elements[i];
    pretty += "    " + elements[i] + (i + 1 < elements.size() ? ",\n" : "\n");
  }
  compact += "]}\n";
  pretty += "  ]\n}\n";

  struct Row {
    std::vector<std::string> args;
    std::string expected;
  };
  // The second row has no --compact and pads the query with blanks and a tab. It must still match
  // the vector for plain "alpha", so the query is trimmed before embedding.
  const std::vector<Row> rows = {
      {{"embed", "--query", "alpha", "--compact"}, compact},
      {{"embed", "--query", "  alpha \t"}, pretty},
  };
  for (const Row& r : rows) {
    ProgramResult result = fenx(r.args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, r.expected);
  }
}

TEST_F(TextModelE2e, ServeAnswersEveryNonBlankLineAndIgnoresTheQuery) {
  install("gemma");
  ProgramResult one = fenx({"embed", "--query", "alpha", "--compact"});
  ASSERT_EQ(one.status, 0) << one.err;
  // The input holds three lines that read alpha (one padded and ending in CRLF, one with no final
  // line feed) and two blank lines. The expected output is three copies of the compact answer for
  // "alpha", so serve mode skips blank lines, trims, prints compact output and never uses "beta".
  ProgramResult served = fenx({"embed", "--serve", "--query", "beta"}, "alpha\n\n  \t\n alpha\r\nalpha");
  ASSERT_EQ(served.status, 0) << served.err;
  EXPECT_EQ(served.err, "");
  EXPECT_EQ(served.out, one.out + one.out + one.out);
}

// A line that is not UTF-8 is answered with an error object, and the
// queries after it are still answered.
TEST_F(TextModelE2e, ServeAnswersALineThatIsNotUtf8AndGoesOn) {
  install("gemma");
  ProgramResult one = fenx({"embed", "--query", "alpha", "--compact"});
  ASSERT_EQ(one.status, 0) << one.err;
  ProgramResult served = fenx({"embed", "--serve"}, "alpha\nbad \xff line\nalpha\n");
  EXPECT_EQ(served.status, 0);
  EXPECT_EQ(served.err, "");
  EXPECT_EQ(served.out,
            one.out +
                R"({"error":"bad request: stream did not contain valid UTF-8 at line 1 column 5"})"
                "\n" +
                one.out);
}

TEST_F(TextModelE2e, TheFallbackModelIsUsedWhenThePreferredOneIsMissing) {
  // With only bge installed, embed answers with that model, so dim and vector length are 384, not
  // 256.
  install("bge");
  ProgramResult result = fenx({"embed", "--query", "alpha", "--compact"});
  ASSERT_EQ(result.status, 0) << result.err;
  JsonValue object = parse(result.out);
  EXPECT_EQ(object.find("model")->as_string(), "bge-small-en-v1.5@int8");
  EXPECT_EQ(object.find("dim")->as_double(), 384.0);
  EXPECT_EQ(object.find("vector")->as_array().size(), 384u);
}

TEST_F(TextModelE2e, WithoutAnOptionOrWithoutAModelTheCommandFails) {
  struct Row {
    std::string installed;
    std::vector<std::string> args;
    std::string err;
  };
  // With no model installed, the expected load error names the bge file path, whatever command is
  // run.
  const std::string bge = (models() / "bge-small-en-v1.5.int8.onnx").string();
  const std::string missing_model = "error: load " + bge + ": File at `" + bge + "` does not exist\n";
  const std::vector<Row> rows = {
      {"gemma", {"embed"}, "error: embed: pass --query or --serve\n"},
      {"none", {"embed"}, missing_model},
      {"none", {"embed", "--query", "alpha"}, missing_model},
      {"none", {"embed", "--serve"}, missing_model},
  };
  for (const Row& r : rows) {
    // The folder is emptied before each row, so a model installed for one row never satisfies the
    // next.
    fs::remove_all(models());
    install(r.installed);
    ProgramResult result = fenx(r.args, "alpha\n");
    EXPECT_EQ(result.status, 1) << r.installed;
    EXPECT_EQ(result.err, r.err) << r.installed;
    EXPECT_EQ(result.out, "") << r.installed;
  }
  // No runtime library at all: its loader's message.
  fs::remove_all(models());
  ProgramResult result = fenx({"embed", "--query", "alpha"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "error: onnxruntime library not found at " +
                            (models() / "libonnxruntime.so.1").string() + " (run `fenx models download`)\n");
}

TEST_F(TextModelE2e, ClassifyWithVectorsCarriesHeadVotesTheEmbeddingAndChunks) {
  install("gemma");
  std::string text;
  while (text.size() < 3'000) text += "alpha beta gamma delta ";
  // The text is cut to exactly 3,000 bytes, possibly mid-word. The test expects it to be embedded
  // as three chunks of 256 elements each.
  text.resize(3'000);
  ProgramResult result =
      fenx({"classify", "--offline", "--no-ocr", "--vectors", "--compact", "--text", text});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "warning: image model not downloaded (run `fenx models download`)\n");
  JsonValue record = parse(result.out);

  const JsonValue* embedding = record.find("embeddings")->find("text");
  ASSERT_NE(embedding, nullptr) << result.out;
  EXPECT_EQ(embedding->find("model")->as_string(), kGemmaId);
  EXPECT_EQ(embedding->find("dim")->as_double(), 256.0);
  EXPECT_EQ(embedding->find("vector")->as_array().size(), 256u);
  ASSERT_NE(embedding->find("chunks"), nullptr);
  EXPECT_EQ(embedding->find("chunks")->as_array().size(), 3u);
  for (const JsonValue& chunk : embedding->find("chunks")->as_array())
    EXPECT_EQ(chunk.as_array().size(), 256u);
  EXPECT_EQ(record.find("model_versions")->find("emb")->as_string(), kGemmaId);

  size_t head_votes = 0;
  for (const JsonValue& row : record.find("provenance")->as_array()) {
    // rfind with position 0 is a prefix test. Only rows whose signal starts with "head:" are
    // counted, and each must come from stage B-text with a score no higher than 0.92.
    if (row.find("signal")->as_string().rfind("head:", 0) != 0) continue;
    ++head_votes;
    EXPECT_EQ(row.find("stage")->as_string(), "B-text");
    EXPECT_LE(row.find("score")->as_double(), 0.92);
  }
  EXPECT_GT(head_votes, 0u) << result.out;

  // The centroids were cached for the next run, which then agrees.
  EXPECT_TRUE(fs::is_regular_file(models() / "text-head-cache.json"));
  // The second run uses the cached centroids. Its provenance is compared as compact JSON text, so
  // any change in order, score or signal fails the test.
  ProgramResult again = fenx({"classify", "--offline", "--no-ocr", "--vectors", "--compact", "--text", text});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(parse(again.out).find("provenance")->to_compact(), record.find("provenance")->to_compact());
}

TEST_F(TextModelE2e, DoctorRunsTheTextHeadSelfTest) {
  install("gemma");
  ProgramResult result = fenx({"doctor"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("text-ml=true"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("  self-test: text head \u2026 ok\n"), std::string::npos) << result.out;
  // The output must end with this closing line, not just contain it, so no warning or check may
  // follow it.
  const std::string closing = "  all checks passed.\n";
  ASSERT_GE(result.out.size(), closing.size());
  EXPECT_EQ(result.out.substr(result.out.size() - closing.size()), closing) << result.out;
}

TEST_F(TextModelE2e, ResidentClassifyKeepsTheTextModelAcrossRequests) {
  install("gemma");
  // Two requests with a blank line between them. The blank line gets no answer, so exactly two
  // output lines are expected. Without --vectors, each record carries a ref instead of a vector,
  // and the two texts must give two different refs.
  ProgramResult result = fenx({"classify", "--serve", "--offline", "--no-ocr"},
                              "{\"text\":\"alpha beta gamma\"}\n\n{\"text\":\"delta\"}\n");
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2) << result.out;
  std::set<std::string> refs;
  for (size_t start = 0, end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1) {
    JsonValue record = parse(result.out.substr(start, end - start));
    const JsonValue* embedding = record.find("embeddings")->find("text");
    ASSERT_NE(embedding, nullptr);
    EXPECT_EQ(embedding->find("model")->as_string(), kGemmaId);
    EXPECT_EQ(embedding->find("vector"), nullptr);
    refs.insert(embedding->find("ref")->as_string());
  }
  EXPECT_EQ(refs.size(), 2u);
}

}  // namespace
}  // namespace fenx
