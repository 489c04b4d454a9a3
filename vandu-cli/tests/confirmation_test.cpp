// The typed confirmation of an explicit deletion grant, under a real
// pseudo-terminal: the question on standard error only, the accepted answer,
// and the answers that abort.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VanduRun;
using testing::VaultFixture;

constexpr const char* UID = "0190f3c2-aaaa-7000-8000-000000000001";
constexpr const char* END_OF_INPUT = "\x04";  // the terminal's end-of-file character at a line start

struct TerminalRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string drain(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return bytes;
    }
  }
}

// Runs vandu with a fresh pseudo-terminal as its controlling terminal and
// standard input, `typed` already waiting in the terminal's input; standard
// output and standard error go to two pipes.
TerminalRun run_typed(const VanduRun& run, const std::vector<std::string>& args, const std::string& typed) {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return {};
  std::vector<std::string> words = {VANDU_EXE};
  words.insert(words.end(), args.begin(), args.end());
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    for (int fd : {master, slave, out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
    for (const auto& [name, value] : run.env) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(slave);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (::write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
    ::kill(child, SIGKILL);
  TerminalRun result;
  result.out = drain(out_pipe[0]);
  result.err = drain(err_pipe[0]);
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class ConfirmationTest : public ::testing::Test {
 protected:
  ConfirmationTest() : vault_(run_.app_dir()) { vault_.insert({.uid = UID, .content = std::string("text")}); }
  VanduRun run_;
  VaultFixture vault_;
};

TEST_F(ConfirmationTest, YesBetweenBlanksInAnyCaseProceedsAndTheQuestionStaysOffStdout) {
  const auto result = run_typed(run_, {"--json", "rm", "--allow-delete", UID}, "  YeS  \n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "Really delete (this is destructive)? type 'yes' to continue: ");
  // Standard output holds the report alone, still valid JSON for a pipe.
  EXPECT_EQ(nlohmann::json::parse(result.out)["removed"], (nlohmann::json{UID}));
  EXPECT_EQ(vault_.count("vandus"), 0);
}

TEST_F(ConfirmationTest, AnyOtherAnswerAborts) {
  for (const char* typed : {"y\n", "yes please\n", "\n", END_OF_INPUT}) {
    const auto result = run_typed(run_, {"rm", "--allow-delete", UID}, typed);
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
  const auto result = run_typed(run_, {"purge", "--hard", UID}, "yes\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "Really purge (this is destructive)? type 'yes' to continue: ");
  EXPECT_EQ(result.out, std::string("purged ") + UID + " (permanent)\n");
  EXPECT_EQ(vault_.count("vandus"), 0);
}

}  // namespace
}  // namespace vandu
