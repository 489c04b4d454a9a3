// copy end to end: the OSC 52 request on the controlling terminal (run under
// a pseudo-terminal), nothing on standard output but the confirmation, and
// the failures without a terminal or without text.
#include <gtest/gtest.h>

#include <filesystem>

#include "terminal_program.h"
#include "util/base64.h"
#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VanduRun;
using testing::VaultFixture;

constexpr const char* kUid = "0190f3c2-aaaa-7000-8000-000000000001";
// U+1F600 outside the Basic Multilingual Plane, and an accented letter.
constexpr const char* kText = "caf\xC3\xA9 \xF0\x9F\x98\x80\nline two";

// Runs vandu in a new session whose controlling terminal is a fresh raw
// pseudo-terminal, with nothing on standard input.
testsupport::TerminalProgramResult run_on_terminal(const VanduRun& run,
                                                   const std::vector<std::string>& args) {
  return testsupport::run_on_terminal(
      {.executable = VANDU_EXE, .args = args, .env = run.env, .stdin_is_terminal = false, .raw = true});
}

class CopyTest : public ::testing::Test {
 protected:
  CopyTest() : vault_(run_.app_dir()) {
    vault_.insert({.uid = kUid, .content = std::string(kText)});
    vault_.insert({.uid = "0190f3c2-bbbb-7000-8000-000000000002",
                   .kind = std::string("file"),
                   .filename = std::string("report.pdf")});
    vault_.insert({.uid = "0190f3c2-cccc-7000-8000-000000000003",
                   .kind = std::string("file"),
                   .attachments = std::string(R"([{"id":"a","name":"x","size":1}])")});
  }
  // Runs with no controlling terminal at all.
  testsupport::ProgramResult run_detached(const std::vector<std::string>& args) {
    testsupport::ProgramRun program;
    program.executable = "/usr/bin/setsid";
    program.args = {"-w", VANDU_EXE};
    program.args.insert(program.args.end(), args.begin(), args.end());
    program.env = run_.env;
    program.working_dir = run_.root().string();
    return testsupport::run_program(program);
  }
  VanduRun run_;
  VaultFixture vault_;
};

TEST_F(CopyTest, WritesTheOsc52RequestToTheTerminalOnly) {
  const auto result = run_on_terminal(run_, {"copy", "0190f3c2-a"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Three uids share "0190f3c2-": the shortest prefix that picks this one.
  EXPECT_EQ(result.out, "copied 0190f3c2-a to the clipboard\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.terminal, "\x1b]52;c;" + base64_encode(kText) + "\x07");
  // The payload, checked against an encoding made by hand.
  EXPECT_EQ(base64_encode("\xF0\x9F\x98\x80"), "8J+YgA==");
}

TEST_F(CopyTest, FileNameIsCopiedAndDryRunStillCopies) {
  const auto result = run_on_terminal(run_, {"--dry-run", "copy", "0190f3c2-b"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.terminal, "\x1b]52;c;" + base64_encode("report.pdf") + "\x07");
  EXPECT_EQ(result.out, "copied 0190f3c2-b to the clipboard\n");
  const auto json = run_on_terminal(run_, {"--json", "copy", kUid});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, "");
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir() / "audit.log"));
  EXPECT_EQ(vault_.count("pending_ops"), 0);
}

TEST_F(CopyTest, NoTerminalSaysTheClipboardNeedsOne) {
  const auto result = run_detached({"copy", kUid});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "error: setting the clipboard needs a terminal, and this process has none (copy sets it through "
            "the terminal)\n");
}

TEST_F(CopyTest, ABundleHasNothingCopyable) {
  const auto result = run_detached({"copy", "0190f3c2-c"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "error: nothing copyable on this vandu (no text)\n");
}

}  // namespace
}  // namespace vandu
