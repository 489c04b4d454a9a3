// `fenx doctor` on installations without models, checked line by line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fenx_home.h"
#include "models/prompt_asset.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testing::FenxHome;
using testsupport::ProgramResult;

// Expected opening of doctor output with no models: the cache path, then each asset marked MISSING
// in this fixed order.
std::string header(const FenxHome& home) {
  return "fenx doctor\n"
         "  model cache : " +
         home.models().string() +
         "\n"
         "  onnxruntime-1.24.2       MISSING\n"
         "  embeddinggemma-300m      MISSING\n"
         "  mobileclip2-s2           MISSING\n"
         "  ppocrv6-mobile           MISSING\n"
         "  tesseract-eng            MISSING\n" +
         // A build without a baked prompt bank needs the text tower for the
         // built-in taxonomy too.
         std::string(builtin_prompt_asset().empty() ? "  mobileclip2-s2-text      MISSING\n" : "");
}

// The warning printed when the runtime library is absent, with the full path under the models
// folder where it was looked for.
std::string runtime_warning(const FenxHome& home) {
  return "  warning: onnxruntime unavailable: onnxruntime library not found at " +
         (home.models() / "libonnxruntime.so.1").string() + " (run `fenx models download`)\n";
}

TEST(DoctorCommand, AnEmptyFolderPassesTheDeterministicChecks) {
  FenxHome home;
  ProgramResult r = home.run({"doctor"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            header(home) +
                "  qwen3.5-0.8b             not downloaded (optional)\n"
                "  \u2192 run `fenx models download` (or any classify, which auto-downloads)\n"
                "  loading pipeline \u2026 ok (text-ml=false, image-ml=false, ocr=false)\n" +
                runtime_warning(home) +
                "  warning: ocr models not downloaded (run `fenx models download`)\n"
                "  self-test: secret detection \u2026 ok\n"
                "  self-test: url detection \u2026 ok\n"
                "  all checks passed (deterministic pipeline; no models downloaded \u2014 run `fenx models "
                "download` for ML).\n");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(home.models())) << "doctor must not create or download anything";
}

TEST(DoctorCommand, RuleWarningsAndAPresentLabeler) {
  FenxHome home;
  // The match "(" is an unbalanced pattern, so the rule is ignored with a warning and the command
  // still exits 0.
  home.write("models/user-rules.json", R"({"rules": [{"name": "bad", "match": "(", "tags": ["x"]}]})");
  ProgramResult r = home.run({"doctor"});
  EXPECT_EQ(r.status, 0);
  const std::string rules_warning = "  warning: user rule 'bad' ignored: ";
  const size_t at = r.out.find(rules_warning);
  ASSERT_NE(at, std::string::npos) << r.out;
  // After the model warnings, before the self-tests.
  EXPECT_LT(r.out.find("ocr models not downloaded"), at);
  EXPECT_LT(at, r.out.find("  self-test: secret detection"));
  EXPECT_EQ(r.err, "");
}

TEST(DoctorCommand, AFailingSelfTestEndsTheCommand) {
  FenxHome home;
  // The url vote cannot reach a threshold this high, so the item stays unsorted.
  home.write("models/taxonomy.json", R"({"version": "t1", "categories": [
      {"id": "api_key", "modality": "text", "threshold": 0.35, "vandu_tags": ["secret"]},
      {"id": "url", "modality": "text", "threshold": 0.99, "vandu_tags": ["url"]},
      {"id": "unsorted", "modality": "any", "threshold": 0.0, "vandu_tags": []}]})");
  ProgramResult r = home.run({"doctor"});
  EXPECT_EQ(r.status, 1);
  // ends_with shows that the failed url self-test is the last output line, with no closing summary
  // after it. The failure is also named on standard error.
  EXPECT_TRUE(
      r.out.ends_with("  self-test: secret detection \u2026 ok\n"
                      "  self-test: url detection \u2026 FAILED\n"))
      << r.out;
  EXPECT_EQ(r.out.find("all checks passed"), std::string::npos);
  EXPECT_EQ(r.err, "error: self-test failed: url detection\n");
}

TEST(DoctorCommand, AnInvalidUserTaxonomyWarnsOnStandardError) {
  FenxHome home;
  // "[" is cut-off JSON. Doctor still exits 0 and the url self-test still passes. Only the start
  // of the warning, up to the file path, is pinned; the parser's message after it may vary.
  const fs::path file = home.write("models/taxonomy.json", "[");
  ProgramResult r = home.run({"doctor"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("  self-test: url detection \u2026 ok\n"), std::string::npos);
  EXPECT_EQ(r.err.rfind("warning: ignoring invalid " + file.string() + ": ", 0), 0u) << r.err;
}

}  // namespace
}  // namespace fenx
