// `fenx classify` run as the desktop application and people run it: one-shot
// with texts, standard input and paths, and resident over standard input.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "interactive_program.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

using testsupport::ProgramResult;
using testsupport::ProgramRun;
using testsupport::TempDir;

// Timings and the clock differ per run; everything else is byte-stable.
std::string stable(std::string json) {
  json = std::regex_replace(json, std::regex(R"("timing_ms":\{[^}]*\})"), R"("timing_ms":{})");
  json = std::regex_replace(json, std::regex(R"("created_at":"[^"]*")"), R"("created_at":"T")");
  return json;
}

class ClassifyE2e : public ::testing::Test {
 protected:
  ProgramResult fenx(std::vector<std::string> args, std::string input = "", bool offline_runtime = false) {
    ProgramRun run;
    run.executable = FENX_EXE;
    run.args = std::move(args);
    run.stdin_text = std::move(input);
    run.env["VANDU_FENX_HOME"] = home.path().string();
    if (offline_runtime) run.env["ORT_DYLIB_PATH"] = (home.path() / "no-such-library.so").string();
    return testsupport::run_program(run);
  }
  TempDir home;
};

TEST_F(ClassifyE2e, OneTimeCodeRecordByteForByte) {
  auto r = fenx({"classify", "--no-ml", "--compact", "--text", "123456"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      stable(r.out),
      R"({"item_id":"blake3:7adb787627ad5ee341fa0ba46a956e78fd85c39e195119bb260d5181b4f1e4ba",)"
      R"("schema_version":"fenx/0.1","source_kind":"string","mime":"text/plain",)"
      R"("category":{"primary":"otp_code","scores":{"otp_code":0.65},"confidence":0.65,"needs_review":false},)"
      R"("labels":[],"vandu_tags":["otp"],"preview":"123456","entities":[],"embeddings":{},)"
      R"("provenance":[{"stage":"A-text","signal":"rule:otp_bare","score":0.65}],"model_versions":{},)"
      R"("timing_ms":{},"created_at":"T"})"
      "\n");
}

TEST_F(ClassifyE2e, EmptyTextIsUnsortedForReview) {
  auto r = fenx({"classify", "--no-ml", "--compact", "--text", ""});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(stable(r.out),
            R"({"item_id":"blake3:af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262",)"
            R"("schema_version":"fenx/0.1","source_kind":"string","mime":"text/plain",)"
            R"("category":{"primary":"unsorted","scores":{},"confidence":0.0,"needs_review":true},)"
            R"("labels":[],"vandu_tags":[],"preview":"","entities":[],"embeddings":{},)"
            R"("provenance":[{"stage":"C-fusion","signal":"no_votes","score":0.0}],"model_versions":{},)"
            R"("timing_ms":{},"created_at":"T"})"
            "\n");
}

TEST_F(ClassifyE2e, SecretIsMaskedInEntitiesAndPreview) {
  auto r = fenx(
      {"classify", "--no-ml", "--compact", "--text", "token = ghp_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3z5Q"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string out = stable(r.out);
  EXPECT_NE(out.find(R"("category":{"primary":"api_key","scores":{"api_key":0.97},"confidence":0.97,)"
                     R"("needs_review":false})"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(R"("vandu_tags":["secret"])"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("preview":"token = ghp_•••• [github_token]")"), std::string::npos) << out;
  EXPECT_NE(
      out.find(R"("entities":[{"type":"SECRET","span":[8,48],"value_masked":"ghp_•••• [github_token]"}])"),
      std::string::npos)
      << out;
  auto rule = out.find(R"("signal":"rule:github_token")");
  auto win = out.find(R"("signal":"deterministic_win:rule:github_token")");
  ASSERT_NE(rule, std::string::npos) << out;
  ASSERT_NE(win, std::string::npos) << out;
  EXPECT_LT(rule, win);
  EXPECT_EQ(out.find("aB3dE5fG7hJ9"), std::string::npos) << "the secret leaked: " << out;
}

TEST_F(ClassifyE2e, ItemsInOrderTextStdinThenPathsAsSeparateObjects) {
  auto p1 = home.write("p1.txt", "first file");
  auto p2 = home.write("p2.txt", "second file");
  auto r = fenx({"classify", "--no-ml", "--text", "t", "--stdin", p1.string(), p2.string()}, "from stdin");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<size_t> at;
  for (const char* preview : {R"("preview": "t")", R"("preview": "from stdin")", R"("preview": "first file")",
                              R"("preview": "second file")"})
    at.push_back(r.out.find(preview));
  for (size_t i = 0; i < at.size(); ++i) ASSERT_NE(at[i], std::string::npos) << i << "\n" << r.out;
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  EXPECT_EQ(r.out.front(), '{');
  EXPECT_EQ(r.out.find("}\n{"), r.out.find("}\n{"));
  EXPECT_NE(r.out.find("}\n{\n"), std::string::npos) << "records follow one another, pretty";
  EXPECT_NE(r.out.find(R"("source_kind": "file")"), std::string::npos);
}

// Each record is printed as its item is done: a path that cannot be read
// stops the run there, after the records before it.
TEST_F(ClassifyE2e, UnreadablePathStopsTheRunAfterTheRecordsBeforeIt) {
  auto p1 = home.write("p1.txt", "fine");
  auto missing = home.path() / "p2.txt";
  auto p3 = home.write("p3.txt", "never read");
  auto r = fenx({"classify", "--no-ml", "--compact", p1.string(), missing.string(), p3.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  EXPECT_NE(r.out.find(R"("preview":"fine")"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("never read"), std::string::npos);
  EXPECT_EQ(r.err, "error: read " + missing.string() + ": No such file or directory (os error 2)\n");
}

TEST_F(ClassifyE2e, FailuresBeforeAnyItemPrintNothingOnStandardOutput) {
  auto r = fenx({"classify", "--no-ml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: nothing to classify: pass paths, --text, --stdin, or --serve\n");

  r = fenx({"classify", "--no-ml", "--stdin"}, "bad \xff bytes");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: stream did not contain valid UTF-8\n");
}

TEST_F(ClassifyE2e, EmptyStdinStillYieldsOneRecord) {
  auto r = fenx({"classify", "--no-ml", "--compact", "--stdin"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("blake3:af1349b9"), std::string::npos);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
}

TEST_F(ClassifyE2e, OfflineLoadWarningsGoToStandardError) {
  auto r = fenx({"classify", "--offline", "--compact", "--text", "hello"}, "", true);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expected_path = (home.path() / "no-such-library.so").string();
  EXPECT_EQ(r.err, "warning: onnxruntime unavailable: onnxruntime library not found at " + expected_path +
                       " (run `fenx models download`)\n"
                       "warning: ocr models not downloaded (run `fenx models download`)\n");
  EXPECT_NE(r.out.find(R"("model_versions":{})"), std::string::npos);

  // With the runtime at hand, each missing model says so.
  r = fenx({"classify", "--offline", "--no-ocr", "--label", "--compact", "--text", "hello"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "warning: text model not downloaded (run `fenx models download`)\n"
            "warning: image model not downloaded (run `fenx models download`)\n"
            "warning: labeler not downloaded (run `fenx models download --label`)\n");
}

class ServeE2e : public ClassifyE2e {
 protected:
  testsupport::InteractiveProgram start() {
    return testsupport::InteractiveProgram(FENX_EXE, {"classify", "--no-ml", "--serve"},
                                           {{"VANDU_FENX_HOME", home.path().string()}});
  }
};

TEST_F(ServeE2e, AnswersEachRequestBeforeTheNextIsSent) {
  auto missing = (home.path() / "gone.png").string();
  struct Exchange {
    std::string request;
    std::string expected;  // a fragment of the one answer line
  } exchanges[] = {
      {R"({"text":"https://example.com/x"})", R"("primary":"url")"},
      {R"(["string","hi"])", R"("preview":"hi")"},
      {R"({"kind":"image","text":"just words"})", R"("source_kind":"string")"},
      {"{}", R"({"error":"request needs `text` or `path`"})"},
      {"not json", R"({"error":"bad request: expected ident at line 1 column 2"})"},
      {R"({"kind":null,"text":"x"})",
       R"({"error":"bad request: invalid type: null, expected a string at line 1 column 12"})"},
      {R"({"text":"a","text":"b"})",
       R"({"error":"bad request: duplicate field `text` at line 1 column 18"})"},
      {R"({"path":")" + missing + R"("})",
       R"({"error":"read )" + missing + R"x(: No such file or directory (os error 2)"})x"},
      {"  \t ", ""},
      {"\r", ""},
      {R"({"text":"after blanks"})"
       "\r",
       R"("preview":"after blanks")"},
  };
  auto fenx = start();
  for (const auto& e : exchanges) {
    fenx.write(e.request + "\n");
    if (e.expected.empty()) continue;
    auto line = fenx.read_line();
    ASSERT_TRUE(line) << "no answer to " << e.request << "\nstderr: " << fenx.err();
    EXPECT_NE(line->find(e.expected), std::string::npos) << e.request << "\n -> " << *line;
    EXPECT_EQ(line->find('\n'), std::string::npos);
  }
  // A last request without a line end is answered too, then the input ends.
  fenx.write(R"({"text":"last"})");
  int status = fenx.finish();
  EXPECT_EQ(status, 0) << fenx.err();
  EXPECT_NE(fenx.remaining_out().find(R"("preview":"last")"), std::string::npos);
  EXPECT_EQ(std::count(fenx.remaining_out().begin(), fenx.remaining_out().end(), '\n'), 1);
}

// A line that is not UTF-8 is a bad request like any other: answered with an
// error object, and the loop goes on.
TEST_F(ServeE2e, InvalidUtf8LineIsAnsweredAndTheLoopGoesOn) {
  auto fenx = start();
  fenx.write(R"({"text":"ok"})"
             "\n");
  auto first = fenx.read_line();
  ASSERT_TRUE(first);
  fenx.write("\xff\n{\"text\":\"next\"}\n");
  EXPECT_EQ(fenx.read_line(),
            R"({"error":"bad request: stream did not contain valid UTF-8 at line 1 column 1"})");
  auto next = fenx.read_line();
  ASSERT_TRUE(next);
  EXPECT_NE(next->find(R"("preview":"next")"), std::string::npos);
  EXPECT_EQ(fenx.finish(), 0);
  EXPECT_EQ(fenx.remaining_out(), "");
  EXPECT_EQ(fenx.err(), "");
}

TEST_F(ServeE2e, ClosedReaderEndsTheProcessCleanly) {
  ProgramRun run;
  run.executable = "/bin/sh";
  std::string requests;
  for (int i = 0; i < 2000; ++i) requests += R"({"text":"item )" + std::to_string(i) + "\"}\n";
  run.args = {"-c",
              std::string("\"") + FENX_EXE + "\" classify --no-ml --serve | head -c 10 > /dev/null; echo $?"};
  run.stdin_text = requests;
  run.env["VANDU_FENX_HOME"] = home.path().string();
  auto r = testsupport::run_program(run);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST_F(ServeE2e, GentleSpeedRunsBelowNormalPriorityAndFastDoesNot) {
  auto nice_of = [](pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string f;
    for (int i = 0; i < 17; ++i) fields >> f;  // field 19 of the file: nice
    return std::stoi(f);
  };
  int own = nice_of(getpid());
  for (auto [speed, raised] : {std::pair{"gentle", true}, std::pair{"fast", false}}) {
    testsupport::InteractiveProgram fenx(FENX_EXE, {"--speed", speed, "classify", "--no-ml", "--serve"},
                                         {{"VANDU_FENX_HOME", home.path().string()}});
    fenx.write("{\"text\":\"x\"}\n");
    ASSERT_TRUE(fenx.read_line());
    if (raised)
      EXPECT_GT(nice_of(fenx.pid()), own) << speed;
    else
      EXPECT_EQ(nice_of(fenx.pid()), own) << speed;
    EXPECT_EQ(fenx.finish(), 0);
  }
}

}  // namespace
