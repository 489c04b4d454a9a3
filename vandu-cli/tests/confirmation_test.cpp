// The typed confirmation of an explicit deletion grant, under a real
// pseudo-terminal: the question on standard error only, the accepted answer,
// and the answers that abort.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "terminal_program.h"
#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VanduRun;
using testing::VaultFixture;

constexpr const char* kUid = "0190f3c2-aaaa-7000-8000-000000000001";
constexpr const char* kEndOfInput = "\x04";  // the terminal's end-of-file character at a line start

// Runs vandu with a fresh pseudo-terminal as its controlling terminal and
// standard input, `typed` already waiting in the terminal's input.
testsupport::TerminalProgramResult run_typed(const VanduRun& run, const std::vector<std::string>& args,
                                             const std::string& typed) {
  return testsupport::run_on_terminal(
      {.executable = VANDU_EXE, .args = args, .env = run.env, .typed = typed});
}

class ConfirmationTest : public ::testing::Test {
 protected:
  ConfirmationTest() : vault_(run_.app_dir()) {
    vault_.insert({.uid = kUid, .content = std::string("text")});
  }
  VanduRun run_;
  VaultFixture vault_;
};

TEST_F(ConfirmationTest, YesBetweenBlanksInAnyCaseProceedsAndTheQuestionStaysOffStdout) {
  const auto result = run_typed(run_, {"--json", "rm", "--allow-delete", kUid}, "  YeS  \n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "Really delete (this is destructive)? type 'yes' to continue: ");
  // Standard output holds the report alone, still valid JSON for a pipe.
  EXPECT_EQ(nlohmann::json::parse(result.out)["removed"], (nlohmann::json{kUid}));
  EXPECT_EQ(vault_.count("vandus"), 0);
}

TEST_F(ConfirmationTest, AnyOtherAnswerAborts) {
  for (const char* typed : {"y\n", "yes please\n", "\n", kEndOfInput}) {
    const auto result = run_typed(run_, {"rm", "--allow-delete", kUid}, typed);
    EXPECT_EQ(result.status, 6) << typed;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "Really delete (this is destructive)? type 'yes' to "
              "continue: error: aborted\n");
  }
  EXPECT_EQ(vault_.count("vandus"), 1);
  EXPECT_EQ(vault_.count("pending_ops"), 0);
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir()));
}

TEST_F(ConfirmationTest, PurgeAsksWithItsOwnWord) {
  const auto result = run_typed(run_, {"purge", "--hard", kUid}, "yes\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "Really purge (this is destructive)? type 'yes' to continue: ");
  EXPECT_EQ(result.out, std::string("purged ") + kUid + " (permanent)\n");
  EXPECT_EQ(vault_.count("vandus"), 0);
}

}  // namespace
}  // namespace vandu
