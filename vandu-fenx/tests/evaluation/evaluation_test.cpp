// The manifest reader, the comparison rows and every metric of the report.
#include "evaluation/evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "temp_dir.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;

// Reads the text into a Manifest and passes the reader's message through unchanged, so tests can
// compare it verbatim.
Result<Manifest> parse(std::string_view text) {
  Manifest manifest;
  if (Status s = read_json_text(text, manifest); !s) return make_error(s.error());
  return manifest;
}

// An item may be an object with named fields in any order, where unknown keys such as "extra" and
// "version" are ignored. It may also be an array taken by position as path, kind, gold, note. Gold
// likewise may be an object or an array of primary, any_of, labels, vandu_tags, and the
// one-element ["code"] shows that trailing fields may be left out and default to empty.
TEST(EvalManifest, ObjectAndArrayFormsWithDefaults) {
  Result<Manifest> m = parse(R"({"items": [
      {"path": "a.txt", "kind": "file", "gold": {"primary": "url"}, "extra": [1, {"x": null}]},
      ["b.txt", "string", ["api_key", ["secret_other"], ["pii_present"], ["secret"]], "hand-made"],
      {"gold": ["code"], "kind": "image", "path": "c.png"}
  ], "version": 3})");
  ASSERT_TRUE(m) << m.error();
  ASSERT_EQ(m->items.size(), 3u);
  EXPECT_EQ(m->items[0].path, "a.txt");
  EXPECT_EQ(m->items[0].note, "");
  EXPECT_TRUE(m->items[0].gold.any_of.empty());
  EXPECT_EQ(m->items[1].kind, "string");
  EXPECT_EQ(m->items[1].gold.any_of, std::vector<std::string>{"secret_other"});
  EXPECT_EQ(m->items[1].gold.labels, std::vector<std::string>{"pii_present"});
  EXPECT_EQ(m->items[1].gold.vandu_tags, std::vector<std::string>{"secret"});
  EXPECT_EQ(m->items[1].note, "hand-made");
  EXPECT_EQ(m->items[2].gold.primary, "code");
}

// Each message states the problem and then its line and column. A present null is rejected for
// note and labels, a repeated key and trailing text are errors, and the array forms check their
// length.
TEST(EvalManifest, ReaderMessages) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"items": [{"path": "a", "kind": "file", "gold": {}}]})",
       "missing field `primary` at line 1 column 51"},
      {R"({"items": [], "items": []})", "duplicate field `items` at line 1 column 21"},
      {R"({})", "missing field `items` at line 1 column 2"},
      {R"("x")", "invalid type: string \"x\", expected struct Manifest at line 1 column 3"},
      {R"([])", "invalid length 0, expected struct Manifest with 1 element at line 1 column 2"},
      {R"({"items": [["a", "file"]]})",
       "invalid length 2, expected struct ManifestItem with 4 elements at line 1 column 24"},
      {R"({"items": [["a", "file", []]]})",
       "invalid length 0, expected struct Gold with 4 elements at line 1 column 27"},
      {R"({"items": [{"path": "a", "kind": "file", "gold": {"primary": "x"}, "note": null}]})",
       "invalid type: null, expected a string at line 1 column 79"},
      {R"({"items": [{"path": "a", "kind": "file", "gold": {"primary": "x", "labels": null}}]})",
       "invalid type: null, expected a sequence at line 1 column 80"},
      {R"({"items": []} x)", "trailing characters at line 1 column 15"},
  };
  // Every case must fail, and its message must match exactly.
  for (const auto& c : cases) {
    Result<Manifest> m = parse(c.text);
    ASSERT_FALSE(m) << c.text;
    EXPECT_EQ(m.error(), c.message) << c.text;
  }
}

// Sets only the category's primary id and confidence; everything else in the record keeps its
// default.
ClassificationRecord record_of(std::string primary, float confidence = 0.5f) {
  ClassificationRecord record;
  record.category.primary = std::move(primary);
  record.category.confidence = confidence;
  return record;
}

// Fixed path "p" and kind "string", so a row built from it reports path "p".
ManifestItem item_of(std::string gold, std::vector<std::string> any_of = {}) {
  ManifestItem item;
  item.path = "p";
  item.kind = "string";
  item.gold.primary = std::move(gold);
  item.gold.any_of = std::move(any_of);
  return item;
}

// ok holds through any_of, since the predicted code is an accepted alternative. missing_tags lists
// gold tags absent from the record in gold order, keeping duplicates, so dev drops out but both
// web entries stay. Only provenance weights above 0.3 become signals, printed with two decimals
// and in provenance order, and at most four appear: f and g pass the bar but come after the
// fourth.
TEST(EvalRowBuilding, CorrectnessTagsLabelsAndSignals) {
  ManifestItem item = item_of("url", {"code"});
  item.gold.vandu_tags = {"url", "web", "web", "dev"};
  item.gold.labels = {"pii_present"};
  ClassificationRecord record = record_of("code", 0.75f);
  record.vandu_tags = {"code", "dev"};
  record.labels = {"pii_present"};
  record.category.needs_review = true;
  record.timing_ms.total = 17;
  record.provenance = {{"a", 0.9f}, {"b", 0.3f}, {"c", 0.31f}, {"d", 0.305f},
                       {"e", 1.0f}, {"f", 0.5f}, {"g", 0.7f}};
  const EvalRow row = make_eval_row(item, record);
  EXPECT_EQ(row.path, "p");
  EXPECT_EQ(row.gold, "url");
  EXPECT_EQ(row.predicted, "code");
  EXPECT_TRUE(row.ok);  // through any_of
  EXPECT_TRUE(row.needs_review);
  EXPECT_EQ(row.missing_tags, (std::vector<std::string>{"url", "web", "web"}));
  EXPECT_TRUE(row.label_ok);
  EXPECT_EQ(row.total_ms, 17u);
  // 0.3 itself is not above the bar; 0.305f rounds to 0.31 from just above it.
  EXPECT_EQ(row.top_signals, (std::vector<std::string>{"a=0.90", "c=0.31", "d=0.31", "e=1.00"}));

  // With a gold label and no predicted labels the check fails; with no gold labels it passes
  // whatever was predicted.
  record.labels.clear();
  EXPECT_FALSE(make_eval_row(item, record).label_ok);
  item.gold.labels.clear();
  EXPECT_TRUE(make_eval_row(item, record).label_ok);
  // Without any_of, a code prediction for gold url is a miss.
  EXPECT_FALSE(make_eval_row(item_of("url"), record).ok);
}

// The path "gold->predicted" makes each row easy to tell apart; ok is computed before the moves.
EvalRow row_of(std::string gold, std::string predicted, uint64_t ms = 0) {
  EvalRow row;
  row.path = gold + "->" + predicted;
  row.ok = gold == predicted;
  row.gold = std::move(gold);
  row.predicted = std::move(predicted);
  row.label_ok = true;
  row.total_ms = ms;
  return row;
}

// A correct row adds tp to its gold id. A wrong row adds fn to the gold id and fp to the
// prediction. So url gets tp 1, fp 1, fn 1 (precision 0.5, F1 0.5) and code gets tp 2, fn 1
// (recall 2/3). Macro-F1 averages only categories with tp + fn > 0.
TEST(EvalSummary, PerCategoryCountsAndMacroF1) {
  std::vector<EvalRow> rows = {row_of("url", "url"), row_of("url", "unsorted"), row_of("code", "code"),
                               row_of("code", "url"), row_of("code", "code")};
  // Accepted through an alternative: credited to the gold id only.
  rows.push_back(row_of("note_prose", "todo_list"));
  // Marked correct although the ids differ, as a row accepted through any_of would be.
  rows.back().ok = true;
  const EvalReport report = summarize_eval(rows);
  EXPECT_EQ(report.items, 6u);
  EXPECT_EQ(report.correct, 4u);
  EXPECT_FLOAT_EQ(report.accuracy, 4.0f / 6.0f);
  ASSERT_EQ(report.per_category.size(), 4u);
  const CategoryStats& url = report.per_category.at("url");
  EXPECT_EQ(url.tp, 1u);
  EXPECT_EQ(url.fp, 1u);
  EXPECT_EQ(url.fn_, 1u);
  EXPECT_FLOAT_EQ(url.precision, 0.5f);
  EXPECT_FLOAT_EQ(url.f1, 0.5f);
  const CategoryStats& code = report.per_category.at("code");
  EXPECT_EQ(code.tp, 2u);
  EXPECT_EQ(code.fn_, 1u);
  EXPECT_FLOAT_EQ(code.precision, 1.0f);
  EXPECT_FLOAT_EQ(code.recall, 2.0f / 3.0f);
  const CategoryStats& unsorted = report.per_category.at("unsorted");
  EXPECT_EQ(unsorted.fp, 1u);
  EXPECT_EQ(unsorted.tp + unsorted.fn_, 0u);
  EXPECT_EQ(unsorted.f1, 0.0f);
  // The accepted prediction gets no entry of its own.
  EXPECT_EQ(report.per_category.count("todo_list"), 0u);
  // code, note_prose and url enter; unsorted never does.
  const float code_f1 = (2.0f * 1.0f) * (2.0f / 3.0f) / (1.0f + 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(report.macro_f1, (code_f1 + 1.0f + 0.5f) / 3.0f);
}

// A category that is only ever predicted is listed with its fp but kept out of the average, so
// here the mean is url's lone 0.
TEST(EvalSummary, AWrongPredictionOnlyIsListedButNotAveraged) {
  const EvalReport report = summarize_eval({row_of("url", "code")});
  EXPECT_EQ(report.per_category.at("code").fp, 1u);
  EXPECT_EQ(report.macro_f1, 0.0f);  // url has f1 0, code does not count
}

// secret_items counts the three rows with gold api_key or secret_other. Recall is 2/3 because the
// first row counts as a secret catch even though its exact id is wrong, while only the second row
// is correct. Label, tag and review rates each come from one row in four: 0.75, 0.75 and 0.25.
TEST(EvalSummary, SecretsLabelsTagsAndReview) {
  std::vector<EvalRow> rows = {row_of("api_key", "secret_other"), row_of("secret_other", "secret_other"),
                               row_of("api_key", "url"), row_of("url", "api_key")};
  rows[0].needs_review = true;
  rows[1].label_ok = false;
  rows[2].missing_tags = {"secret"};
  const EvalReport report = summarize_eval(rows);
  EXPECT_EQ(report.secret_items, 3u);
  EXPECT_FLOAT_EQ(report.secret_recall, 2.0f / 3.0f);
  EXPECT_EQ(report.correct, 1u);
  EXPECT_EQ(report.pii_precision, 1.0f);
  EXPECT_FLOAT_EQ(report.pii_recall, 0.75f);
  EXPECT_FLOAT_EQ(report.tag_recall, 0.75f);
  EXPECT_FLOAT_EQ(report.needs_review_rate, 0.25f);
}

// Percentiles pick an element of the sorted times rather than interpolating: with the twenty
// values 0 to 19, p50 is 9 and p95 is 18. A single row gives its own time for both.
TEST(EvalSummary, PercentilesByIndex) {
  std::vector<EvalRow> twenty;
  for (uint64_t ms : {19, 3, 7, 0, 12, 5, 18, 1, 9, 14, 2, 16, 4, 11, 6, 17, 8, 13, 10, 15})
    twenty.push_back(row_of("url", "url", ms));
  const EvalReport report = summarize_eval(twenty);
  EXPECT_EQ(report.p50_ms, 9u);
  EXPECT_EQ(report.p95_ms, 18u);
  const EvalReport one = summarize_eval({row_of("url", "url", 42)});
  EXPECT_EQ(one.p50_ms, 42u);
  EXPECT_EQ(one.p95_ms, 42u);
}

// Rates divided by zero rows come out NaN, while macro-F1 is 0, secret recall is 1 and the
// percentiles are 0.
TEST(EvalSummary, NoRows) {
  const EvalReport report = summarize_eval({});
  EXPECT_EQ(report.items, 0u);
  EXPECT_EQ(report.correct, 0u);
  EXPECT_TRUE(std::isnan(report.accuracy));
  EXPECT_TRUE(std::isnan(report.pii_recall));
  EXPECT_TRUE(std::isnan(report.tag_recall));
  EXPECT_TRUE(std::isnan(report.needs_review_rate));
  EXPECT_EQ(report.macro_f1, 0.0f);
  EXPECT_EQ(report.secret_recall, 1.0f);
  EXPECT_EQ(report.p50_ms, 0u);
  EXPECT_EQ(report.p95_ms, 0u);
  EXPECT_TRUE(report.per_category.empty());
}

// Each test gets a fresh corpus folder under a temporary root. The stub classifier logs every
// call, fails for files named "unreadable" and otherwise predicts "url".
class RunEval : public ::testing::Test {
 protected:
  RunEval() { fs::create_directories(dir_); }

  fs::path write_manifest(const std::string& text) {
    const fs::path path = dir_ / "manifest.json";
    std::ofstream(path) << text;
    return path;
  }

  // Records the calls; every item is predicted as "url".
  Result<EvalReport> run(const fs::path& manifest, std::optional<uint64_t> limit) {
    EvalClassifier classify = [this](const fs::path& file, PathKind kind) -> Result<ClassificationRecord> {
      calls_.emplace_back(file, kind);
      // The error text is returned unchanged by run_eval_with.
      if (file.filename() == "unreadable") return make_error("read " + file.string() + ": gone");
      return record_of("url");
    };
    // Progress text goes to progress_, so tests can compare it exactly.
    return run_eval_with(classify, manifest, limit, progress_);
  }

  testsupport::TempDir root_;
  // dir_ relies on root_ being built first, which its earlier declaration guarantees.
  fs::path dir_ = root_.path() / "corpus";
  std::vector<std::pair<fs::path, PathKind>> calls_;
  std::ostringstream progress_;
};

// Relative item paths resolve against the manifest's folder, absolute ones are kept, and the row
// path stays as written. The photo item misses, so correct is 2. Each progress line is "\r  [i/n]
// " plus the path padded to 60 columns ("a.txt" gets 55 spaces, "/abs/b.png" 50), and one newline
// ends the run.
TEST_F(RunEval, ResolvesPathsMapsKindsAndWritesProgress) {
  const fs::path manifest = write_manifest(R"({"items": [
      {"path": "a.txt", "kind": "file", "gold": {"primary": "url"}},
      {"path": "/abs/b.png", "kind": "image", "gold": {"primary": "photo"}},
      {"path": "sub/c", "kind": "string", "gold": {"primary": "url"}}]})");
  Result<EvalReport> report = run(manifest, std::nullopt);
  ASSERT_TRUE(report) << report.error();
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[0], std::make_pair(dir_ / "a.txt", PathKind::file));
  EXPECT_EQ(calls_[1], std::make_pair(fs::path("/abs/b.png"), PathKind::image));
  EXPECT_EQ(calls_[2], std::make_pair(dir_ / "sub/c", PathKind::string));
  EXPECT_EQ(report->rows[1].path, "/abs/b.png");
  EXPECT_EQ(report->correct, 2u);
  const std::string pad(55, ' ');
  EXPECT_EQ(progress_.str(), "\r  [1/3] a.txt" + pad + "\r  [2/3] /abs/b.png" + std::string(50, ' ') +
                                 "\r  [3/3] sub/c" + pad + "\n");
}

// calls_ and progress_ are not reset between the runs below.
TEST_F(RunEval, LimitsAndUnknownKinds) {
  const fs::path manifest = write_manifest(R"({"items": [
      {"path": "a", "kind": "file", "gold": {"primary": "url"}},
      {"path": "b", "kind": "File", "gold": {"primary": "url"}},
      {"path": "c", "kind": "auto", "gold": {"primary": "url"}}]})");
  // A limit of 0 classifies nothing and prints just the final newline.
  Result<EvalReport> zero = run(manifest, 0);
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->items, 0u);
  EXPECT_EQ(progress_.str(), "\n");
  EXPECT_TRUE(calls_.empty());

  // A limit of 1 stops before the bad kind on item b is ever read.
  Result<EvalReport> one = run(manifest, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->items, 1u);

  progress_.str("");
  // Kinds match case-sensitively, so "File" fails. The failure comes after a's progress line and
  // before b's, and no newline follows.
  Result<EvalReport> all = run(manifest, 99);
  ASSERT_FALSE(all);
  EXPECT_EQ(all.error(), "b: unknown kind File");
  EXPECT_EQ(progress_.str(), "\r  [1/3] a" + std::string(59, ' '));
}

// A missing manifest reports the OS error, malformed JSON is prefixed "parse manifest:", invalid
// UTF-8 counts as a read error, and a classifier error is passed through as is.
TEST_F(RunEval, ReadParseAndClassifierErrors) {
  Result<EvalReport> missing = run(dir_ / "none.json", std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "read " + (dir_ / "none.json").string() + ": No such file or directory (os error 2)");

  Result<EvalReport> bad = run(write_manifest("{\"items\": [{]}"), std::nullopt);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().rfind("parse manifest: key must be a string at line 1", 0), 0u) << bad.error();

  Result<EvalReport> latin1 = run(write_manifest("{\"items\": [], \"x\": \"\xe9\"}"), std::nullopt);
  ASSERT_FALSE(latin1);
  EXPECT_EQ(latin1.error(),
            "read " + (dir_ / "manifest.json").string() + ": stream did not contain valid UTF-8");

  Result<EvalReport> failed = run(write_manifest(R"({"items": [
      {"path": "unreadable", "kind": "file", "gold": {"primary": "url"}}]})"),
                                  std::nullopt);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "read " + (dir_ / "unreadable").string() + ": gone");
}

TEST_F(RunEval, ABareManifestNameResolvesAgainstTheCurrentFolder) {
  write_manifest(R"({"items": [{"path": "x.txt", "kind": "string", "gold": {"primary": "url"}}]})");
  const fs::path before = fs::current_path();
  // The old folder is restored before any assertion, so a failure cannot leave the process in
  // dir_.
  fs::current_path(dir_);
  Result<EvalReport> report = run("manifest.json", std::nullopt);
  fs::current_path(before);
  ASSERT_TRUE(report) << report.error();
  // A bare manifest name has an empty parent, so item paths resolve against ".".
  EXPECT_EQ(calls_.at(0).first, fs::path("./x.txt"));
}

}  // namespace
}  // namespace fenx
