// The deletion grant: the truth table of environment flags, and the order in
// which capability, environment, explicit flag, --yes and the typed answer
// decide, with a scripted prompt in place of the terminal.
#include "app/grants.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

namespace vandu {
namespace {

// A variable of the test's own for the env_flag truth table, so that those cases never set or
// clear VANDU_ALLOW_DELETE or VANDU_ALLOW_PURGE.
constexpr const char* kTestFlag = "VANDU_GRANTS_TEST_FLAG";

// Sets a variable for the scope of one check and removes it afterwards.
class ScopedEnv {
 public:
  // A nullopt value unsets the variable, so a case can check "unset" apart from the empty string;
  // the overwrite argument of 1 replaces any value left by an earlier case.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  // Always unsets rather than restoring an earlier value. Only the pointer is kept, so the name
  // passed in must outlive the object; the string literals used here do.
  ~ScopedEnv() { ::unsetenv(name_); }
  // Copying is deleted so that two objects can never both unset the same variable.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
};

// The accepted words are true, yes, on and 1, in any letter case. Blanks around a word, empty
// text, a non-ASCII byte and an unset variable all read as false.
TEST(EnvFlag, AcceptsOnlyTheFourWordsInAnyAsciiCase) {
  const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
      {"TRUE", true}, {"Yes", true},  {"On", true},    {"1", true},     {"true", true},
      {" 1", false},  {"1 ", false},  {"y", false},    {"2", false},    {"", false},
      {"0", false},   {"off", false}, {"yes!", false}, {"\xFF", false}, {std::nullopt, false},
  };
  // Each case sets the variable before its check, and the variable is unset again when env leaves
  // scope. The failure message shows the quoted value, or "unset" for nullopt.
  for (const auto& [value, expected] : cases) {
    ScopedEnv env(kTestFlag, value);
    EXPECT_EQ(env_flag(kTestFlag), expected) << (value ? "'" + *value + "'" : std::string("unset"));
  }
}

// A prompt that records what it was asked and answers from a script.
struct ScriptedPrompt {
  // Returned by the first callback; tests set it false to act as a non-interactive session.
  bool terminal = true;
  // A prompt that is reached confirms by default; a test can store an Error here to make reading
  // the answer fail.
  Result<std::string> answer = std::string("yes\n");
  // Every question text, in order, so tests can prove that none was asked or exactly which one
  // was.
  std::vector<std::string> asked;

  // Both lambdas capture this, so the ScriptedPrompt must outlive each GrantPrompt made here.
  // Every call records into the same asked vector and returns a copy of the current answer.
  GrantPrompt prompt() {
    return GrantPrompt{[this] { return terminal; },
                       [this](std::string_view text) {
                         asked.emplace_back(text);
                         return answer;
                       }};
  }
};

// Members are built in declaration order, so both grant variables are unset before each test body
// runs and unset again after it.
class RequireGrant : public ::testing::Test {
 protected:
  // The tests own both variables for their whole run.
  ScopedEnv delete_env_{"VANDU_ALLOW_DELETE", std::nullopt};
  ScopedEnv purge_env_{"VANDU_ALLOW_PURGE", std::nullopt};
  ScriptedPrompt script_;
};

// Neither the capability, the environment nor the explicit flag is given. The refusal names the
// grants for its own operation; purge's flag is --hard.
TEST_F(RequireGrant, RefusalWithoutAnyGrantNamesTheOperation) {
  const Status del = require_grant(GrantOp::Delete, {}, false, {}, script_.prompt());
  ASSERT_FALSE(del.ok());
  EXPECT_EQ(del.error().exit_status(), kExitGuardrail);
  EXPECT_EQ(del.error().display(),
            "delete is not permitted. Grant it with `VANDU_ALLOW_DELETE=1`, `capabilities.allow_delete` in "
            "config, or pass `--allow-delete`.");
  // --yes alone grants nothing.
  const Status purge = require_grant(GrantOp::Purge, {}, false, {.yes = true}, script_.prompt());
  ASSERT_FALSE(purge.ok());
  EXPECT_EQ(purge.error().exit_status(), kExitGuardrail);
  EXPECT_EQ(purge.error().display(),
            "purge is not permitted. Grant it with `VANDU_ALLOW_PURGE=1`, `capabilities.allow_purge` in "
            "config, or pass `--hard`.");
  // Refusals like these come before any question.
  EXPECT_TRUE(script_.asked.empty());
}

// Each capability field and each environment variable grants only its own operation, and never
// asks.
TEST_F(RequireGrant, CapabilityAndEnvironmentGrantSilentlyAndOnlyTheirOwnOperation) {
  EXPECT_TRUE(require_grant(GrantOp::Delete, {.allow_delete = true}, false, {}, script_.prompt()).ok());
  EXPECT_FALSE(require_grant(GrantOp::Purge, {.allow_delete = true}, false, {}, script_.prompt()).ok());
  EXPECT_TRUE(require_grant(GrantOp::Purge, {.allow_purge = true}, false, {}, script_.prompt()).ok());
  EXPECT_FALSE(require_grant(GrantOp::Delete, {.allow_purge = true}, false, {}, script_.prompt()).ok());
  {
    // The block scope unsets the variable on exit, so the next block starts with no purge grant.
    ScopedEnv purge("VANDU_ALLOW_PURGE", "1");
    EXPECT_TRUE(require_grant(GrantOp::Purge, {}, false, {}, script_.prompt()).ok());
    EXPECT_FALSE(require_grant(GrantOp::Delete, {}, false, {}, script_.prompt()).ok());
  }
  {
    ScopedEnv del("VANDU_ALLOW_DELETE", "TRUE");
    EXPECT_TRUE(require_grant(GrantOp::Delete, {}, false, {}, script_.prompt()).ok());
    EXPECT_FALSE(require_grant(GrantOp::Purge, {}, false, {}, script_.prompt()).ok());
  }
  // No question even where the explicit flag alone would have asked one.
  ScopedEnv del("VANDU_ALLOW_DELETE", "on");
  // The third argument is the explicit flag. The environment grant wins, so no question is asked.
  EXPECT_TRUE(require_grant(GrantOp::Delete, {}, true, {}, script_.prompt()).ok());
  EXPECT_TRUE(script_.asked.empty());
}

// Explicit flag plus --yes grants without asking, even with no terminal.
TEST_F(RequireGrant, ExplicitFlagWithYesAsksNothing) {
  script_.terminal = false;
  EXPECT_TRUE(require_grant(GrantOp::Purge, {}, true, {.yes = true}, script_.prompt()).ok());
  EXPECT_TRUE(script_.asked.empty());
}

// The terminal is checked before the question: the refusal reuses the question's wording with the
// reason appended, and asked stays empty.
TEST_F(RequireGrant, ExplicitFlagWithoutTerminalRefusesBeforeAsking) {
  script_.terminal = false;
  const Status status = require_grant(GrantOp::Delete, {}, true, {}, script_.prompt());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().exit_status(), kExitGuardrail);
  EXPECT_EQ(status.error().display(),
            "Really delete (this is destructive)? (refusing in a non-interactive session without --yes)");
  EXPECT_TRUE(script_.asked.empty());
}

// The answer is trimmed of white space, including Unicode spaces, and compared to "yes" in any
// letter case. Anything else, including an empty answer, fails as "aborted".
TEST_F(RequireGrant, OnlyYesInAnyCaseBetweenBlanksConfirms) {
  const std::vector<std::pair<std::string, bool>> answers = {
      {"yes\n", true},
      {"  YeS  \n", true},
      {"YES", true},
      {"\tyes\r\n", true},
      {"\xE3\x80\x80yes\n", true},  // ideographic space is white space too
      {"y\n", false},
      {"yes please\n", false},
      {"\n", false},
      {"", false},
      {"no\n", false},
  };
  // asked is cleared on each pass so the size check counts only this answer's question.
  for (const auto& [answer, granted] : answers) {
    script_.answer = answer;
    script_.asked.clear();
    const Status status = require_grant(GrantOp::Purge, {}, true, {}, script_.prompt());
    EXPECT_EQ(status.ok(), granted) << "'" << answer << "'";
    if (!granted) {
      EXPECT_EQ(status.error().exit_status(), kExitGuardrail);
      EXPECT_EQ(status.error().display(), "aborted");
    }
    // Exactly one question is asked per call, whether it is then granted or refused.
    ASSERT_EQ(script_.asked.size(), 1U);
    EXPECT_EQ(script_.asked[0], "Really purge (this is destructive)? type 'yes' to continue: ");
  }
}

// A failed read passes on its own error with its context, and exit status EXIT_FAILURE, not
// kExitGuardrail.
TEST_F(RequireGrant, AnUnreadableAnswerIsAnInputErrorWithStatusOne) {
  script_.answer = Error("stream did not contain valid UTF-8").context("reading stdin");
  const Status status = require_grant(GrantOp::Delete, {}, true, {}, script_.prompt());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().exit_status(), EXIT_FAILURE);
  EXPECT_EQ(status.error().display(), "reading stdin: stream did not contain valid UTF-8");
}

}  // namespace
}  // namespace vandu
