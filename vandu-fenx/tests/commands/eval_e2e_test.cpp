// `fenx eval` on the sample corpus, run as a user would: the exact reports,
// agreement with `fenx classify`, and every way the command can stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "fenx_home.h"
#include "json/json_reader.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testing::FenxHome;
using testsupport::ProgramResult;

// Runs the built program's `eval` command on the sample corpus and checks its exact output, then
// its stop paths. Each test gets a private FenxHome whose run returns the exit status, standard
// output and standard error. without_timings zeroes the machine-dependent millisecond figures so
// that reports can be compared byte for byte with the golden files. progress_line rebuilds the
// per-item progress text that eval writes to standard error before its closing summary lines.
// kSample is the folder holding the manifests and golden reports.
const fs::path kSample = fs::path(FENX_TEST_DATA_DIR) / "eval_sample";

// Binary mode keeps the bytes as stored, so line endings in the reports are compared unchanged.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Item timings depend on the machine; everything else is fixed.
std::string without_timings(std::string text) {
  // Matches the JSON report's three timing keys, with the single space after the colon that the
  // report writes; for example "p95_ms": 37 becomes "p95_ms": 0.
  text = std::regex_replace(text, std::regex(R"re("(total_ms|p50_ms|p95_ms)": [0-9]+)re"), "\"$1\": 0");
  // The Markdown summary line gives the same two figures in prose; the middle dot separator must
  // match exactly for the pattern to apply.
  return std::regex_replace(text, std::regex("p50 [0-9]+ ms \u00b7 p95 [0-9]+ ms"),
                            "p50 0 ms \u00b7 p95 0 ms");
}

// The leading carriage return lets each item overwrite the last on a terminal. The path is padded
// to 60 columns so that a longer earlier path is blanked out; for example "link.txt" (8
// characters) gets 52 spaces. Every path passed here is shorter than 60 characters.
std::string progress_line(size_t number, size_t total, const std::string& path) {
  return "\r  [" + std::to_string(number) + "/" + std::to_string(total) + "] " + path +
         std::string(60 - path.size(), ' ');
}

// The working folder is kSample, so the relative manifest name and the item paths inside it
// resolve there.
TEST(EvalCommand, GoldenReportsOfTheSampleCorpus) {
  FenxHome home;
  const fs::path md = home.root() / "report.md";
  const fs::path json = home.root() / "report.json";
  ProgramResult r =
      home.run({"eval", "--no-ml", "golden-manifest.json", "--report", md.string(), "--json", json.string()},
               kSample.string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string golden_md = read_text(kSample / "golden-report.md");
  EXPECT_EQ(without_timings(read_text(md)), golden_md);
  // The Markdown report also goes to standard output, followed by one more newline than the file
  // holds.
  EXPECT_EQ(without_timings(r.out), golden_md + "\n");
  EXPECT_EQ(without_timings(read_text(json)), read_text(kSample / "golden-report.json"));

  // Progress follows manifest order with the 4 items counted from 1. A single newline ends the
  // progress before the summary lines.
  const std::string progress = progress_line(1, 4, "aws-key.txt") + progress_line(2, 4, "link.txt") +
                               progress_line(3, 4, "contact.txt") + progress_line(4, 4, "notes.md") + "\n";
  // rfind with position 0 only tests whether standard error begins with the whole progress text.
  ASSERT_EQ(r.err.rfind(progress, 0), 0u) << r.err;
  const std::string rest = r.err.substr(progress.size());
  // The wall time has exactly one decimal, and each written file is announced on its own line,
  // report first.
  EXPECT_TRUE(std::regex_match(rest, std::regex("eval wall time: [0-9]+\\.[0-9]s\nreport written to .*\njson "
                                                "written to .*\n")))
      << rest;
}

// The three category fields that must be equal between an eval row and a classify record for the
// same item.
struct Verdict {
  std::string predicted;
  float confidence = 0.0f;
  bool needs_review = false;
};

// Each key is assumed present in the category object. Confidence is narrowed to float so both
// sides are compared at the same precision.
Verdict verdict_of(const JsonValue& category) {
  return {category.find("primary")->as_string(), static_cast<float>(category.find("confidence")->as_double()),
          category.find("needs_review")->as_bool()};
}

// An absolute manifest path is used here, so no working folder is needed.
TEST(EvalCommand, RowsAgreeWithClassify) {
  FenxHome home;
  const fs::path json = home.root() / "report.json";
  ProgramResult r =
      home.run({"eval", "--no-ml", (kSample / "manifest.json").string(), "--json", json.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  JsonValue report;
  ASSERT_TRUE(read_json_text(read_text(json), report));
  const JsonValue::Array& rows = report.find("rows")->as_array();
  // The sample manifest yields seven rows.
  ASSERT_EQ(rows.size(), 7u);
  for (const JsonValue& row : rows) {
    const std::string path = row.find("path")->as_string();
    JsonValue manifest;
    // Each row's kind is looked up in the manifest by path; if no item matched, kind would stay
    // empty.
    ASSERT_TRUE(read_json_text(read_text(kSample / "manifest.json"), manifest));
    std::string kind;
    for (const JsonValue& item : manifest.find("items")->as_array())
      if (item.find("path")->as_string() == path) kind = item.find("kind")->as_string();
    ProgramResult classified =
        home.run({"classify", "--no-ml", "--compact", "--kind", kind, (kSample / path).string()});
    ASSERT_EQ(classified.status, 0) << classified.err;
    JsonValue record;
    ASSERT_TRUE(read_json_text(classified.out, record)) << classified.out;
    const Verdict expected = verdict_of(*record.find("category"));
    EXPECT_EQ(row.find("predicted")->as_string(), expected.predicted) << path;
    // Both values are narrowed to float, so the equality is exact even if the two commands print
    // different double digits.
    EXPECT_EQ(static_cast<float>(row.find("confidence")->as_double()), expected.confidence) << path;
    EXPECT_EQ(row.find("needs_review")->as_bool(), expected.needs_review) << path;
  }
}

// With --limit 0 no item runs. The rates with nothing to divide by print as NaN% in Markdown and
// as null in JSON, while secret recall shows 100.0% and macro-F1 shows 0.000.
TEST(EvalCommand, LimitZeroRunsNothing) {
  FenxHome home;
  const fs::path json = home.root() / "report.json";
  ProgramResult r = home.run({"eval", "--no-ml", "--limit", "0", "manifest.json", "--json", json.string()},
                             kSample.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "# fenx eval \u2014 manifest.json (0 items, ml=false, ocr=false)\n\n"
            "**0 items** \u00b7 accuracy **NaN%** \u00b7 macro-F1 **0.000** \u00b7 secret recall **100.0%** "
            "(0 items) "
            "\u00b7 label recall NaN% \u00b7 required-tag pass NaN% \u00b7 needs_review NaN% \u00b7 p50 0 ms "
            "\u00b7 p95 0 ms\n\n"
            "## Per-category\n\n"
            "| category | tp | fp | fn | precision | recall | F1 |\n"
            "|---|---|---|---|---|---|---|\n"
            "\n## Misses (0)\n\n\n");
  // No progress line is printed, so standard error begins with the bare newline that ends the
  // progress, then the wall time.
  EXPECT_EQ(r.err.rfind("\neval wall time: ", 0), 0u) << r.err;
  const std::string text = read_text(json);
  // Each undefined rate is written as null and is followed by a comma, so it is not the last key.
  for (const char* key : {"accuracy", "pii_recall", "tag_recall", "needs_review_rate"})
    EXPECT_NE(text.find("\"" + std::string(key) + "\": null,"), std::string::npos) << key;
  // The empty per_category object and rows array close the document with two-space indentation.
  EXPECT_NE(text.find("\"per_category\": {},\n  \"rows\": []\n}"), std::string::npos) << text;
}

// Items are checked only when reached. a.txt runs and prints progress 1/3. b.txt stops the run on
// its kind before its own progress line, and before its missing file could be read, so c.txt is
// never examined and no report reaches standard output.
TEST(EvalCommand, AnUnknownKindStopsWhenReached) {
  FenxHome home;
  home.write("corpus/a.txt", "https://example.org/a");
  const fs::path manifest = home.write("corpus/m.json", R"({"items": [
      {"path": "a.txt", "kind": "string", "gold": {"primary": "url"}},
      {"path": "b.txt", "kind": "auto", "gold": {"primary": "url"}},
      {"path": "c.txt", "kind": "nonsense", "gold": {"primary": "url"}}]})");
  ProgramResult r = home.run({"eval", "--no-ml", manifest.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, progress_line(1, 3, "a.txt") + "error: b.txt: unknown kind auto\n");
}

TEST(EvalCommand, ManifestAndItemErrors) {
  FenxHome home;
  const fs::path missing = home.root() / "none.json";
  ProgramResult unreadable = home.run({"eval", "--no-ml", missing.string()});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.out, "");
  // The message ends with the operating system's text and error number.
  EXPECT_EQ(unreadable.err, "error: read " + missing.string() + ": No such file or directory (os error 2)\n");

  const fs::path bad = home.write("bad.json", R"({"items": [{"path": "x", "kind": "file", "gold": {}}]})");
  ProgramResult invalid = home.run({"eval", "--no-ml", bad.string()});
  EXPECT_EQ(invalid.status, 1);
  // The item's empty gold object lacks `primary`, so the manifest is rejected before any item
  // runs, and the message carries the parser's line and column.
  EXPECT_EQ(invalid.err, "error: parse manifest: missing field `primary` at line 1 column 51\n");

  const fs::path gone = home.write(
      "gone.json", R"({"items": [{"path": "nope.txt", "kind": "file", "gold": {"primary": "url"}}]})");
  ProgramResult absent = home.run({"eval", "--no-ml", gone.string()});
  EXPECT_EQ(absent.status, 1);
  EXPECT_EQ(absent.out, "");
  // An item path resolves against the manifest's folder, here the home root. Its progress line is
  // printed before the read fails.
  EXPECT_EQ(absent.err, progress_line(1, 1, "nope.txt") + "error: read " +
                            (home.root() / "nope.txt").string() +
                            ": No such file or directory (os error 2)\n");
}

TEST(EvalCommand, ReportFilesFailuresAndSharedPath) {
  FenxHome home;
  const fs::path same = home.root() / "both.out";
  // Both outputs go to one path; the file ends up equal to the golden JSON, so the JSON is written
  // after the Markdown report.
  ProgramResult shared = home.run(
      {"eval", "--no-ml", "golden-manifest.json", "--report", same.string(), "--json", same.string()},
      kSample.string());
  ASSERT_EQ(shared.status, 0) << shared.err;
  EXPECT_EQ(without_timings(read_text(same)), read_text(kSample / "golden-report.json"));

  // The parent folder does not exist, so writing the report fails.
  const fs::path nowhere = home.root() / "no-such-folder" / "r.md";
  const fs::path json = home.root() / "r.json";
  ProgramResult failed = home.run(
      {"eval", "--no-ml", "golden-manifest.json", "--report", nowhere.string(), "--json", json.string()},
      kSample.string());
  EXPECT_EQ(failed.status, 1);
  // The Markdown still reaches standard output before the file write fails.
  EXPECT_EQ(without_timings(failed.out), read_text(kSample / "golden-report.md") + "\n");
  // The error follows the wall-time line, which ends in "s". The JSON file is never created
  // because the run stops at the report failure.
  EXPECT_TRUE(failed.err.ends_with("s\nerror: No such file or directory (os error 2)\n")) << failed.err;
  EXPECT_FALSE(fs::exists(json));

  // A failing JSON path alone also ends with status 1 and the same error.
  ProgramResult json_failed =
      home.run({"eval", "--no-ml", "golden-manifest.json", "--json", nowhere.string()}, kSample.string());
  EXPECT_EQ(json_failed.status, 1);
  EXPECT_TRUE(json_failed.err.ends_with("s\nerror: No such file or directory (os error 2)\n"))
      << json_failed.err;
}

}  // namespace
}  // namespace fenx
