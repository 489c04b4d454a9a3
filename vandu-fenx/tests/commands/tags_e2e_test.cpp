// `fenx tags bound` and `fenx tags vectors` run as the desktop app runs them:
// JSON on standard input, JSON on standard output, the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fenx_home.h"
#include "run_program.h"

namespace fenx {
namespace {

using testing::FenxHome;
using testsupport::ProgramResult;

// The program in a private home with no models and no runtime library.
ProgramResult run_fenx(const FenxHome& home, const std::vector<std::string>& args, const std::string& input) {
  testsupport::ProgramRun program;
  program.executable = FENX_EXE;
  program.args = args;
  program.stdin_text = input;
  program.env["HOME"] = home.root().string();
  program.env["VANDU_FENX_HOME"] = home.root().string();
  program.env["ORT_DYLIB_PATH"] = std::nullopt;
  program.env["FENX_THREADS"] = std::nullopt;
  return testsupport::run_program(program);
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

TEST(TagsCommands, FailWithTheLoadersMessageWithoutAModel) {
  FenxHome home;
  struct Case {
    std::vector<std::string> args;
    const char* input;
  };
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

}  // namespace
}  // namespace fenx
