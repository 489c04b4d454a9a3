// copy end to end: the OSC 52 request on the controlling terminal (run under
// a pseudo-terminal), nothing on standard output but the confirmation, and
// the failures without a terminal or without text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "base64.h"
#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VanduRun;
using testing::VaultFixture;

constexpr const char* UID = "0190f3c2-aaaa-7000-8000-000000000001";
// U+1F600 outside the Basic Multilingual Plane, and an accented letter.
constexpr const char* TEXT = "caf\xC3\xA9 \xF0\x9F\x98\x80\nline two";

struct TerminalRun {
  int status = -1;
  std::string terminal;  // what the program wrote to its controlling terminal
  std::string out;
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
      return bytes;  // end of file, or EIO once the terminal's last user closed it
    }
  }
}

// Runs vandu in a new session whose controlling terminal is a fresh
// pseudo-terminal; standard output goes to a pipe.
TerminalRun run_on_terminal(const VanduRun& run, const std::vector<std::string>& args) {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
  struct termios raw {};
  ::tcgetattr(slave, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);
  int out_pipe[2];
  if (::pipe(out_pipe) != 0) return {};
  std::vector<std::string> words = {VANDU_EXE};
  words.insert(words.end(), args.begin(), args.end());
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    const int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(out_pipe[1], STDERR_FILENO);
    ::close(master);
    ::close(slave);
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    ::setenv("HOME", run.home().c_str(), 1);
    ::setenv("VANDU_APP_DIR", run.app_dir().c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(slave);
  ::close(out_pipe[1]);
  TerminalRun result;
  result.out = drain(out_pipe[0]);
  ::close(out_pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.terminal = drain(master);
  ::close(master);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class CopyTest : public ::testing::Test {
 protected:
  CopyTest() : vault_(run_.app_dir()) {
    vault_.insert({.uid = UID, .content = std::string(TEXT)});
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
  ASSERT_EQ(result.status, 0) << result.out;
  // Three uids share "0190f3c2-": the shortest prefix that picks this one.
  EXPECT_EQ(result.out, "copied 0190f3c2-a to the clipboard\n");
  EXPECT_EQ(result.terminal, "\x1b]52;c;" + base64_encode(TEXT) + "\x07");
  // The payload, checked against an encoding made by hand.
  EXPECT_EQ(base64_encode("\xF0\x9F\x98\x80"), "8J+YgA==");
}

TEST_F(CopyTest, FileNameIsCopiedAndDryRunStillCopies) {
  const auto result = run_on_terminal(run_, {"--dry-run", "copy", "0190f3c2-b"});
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.terminal, "\x1b]52;c;" + base64_encode("report.pdf") + "\x07");
  EXPECT_EQ(result.out, "copied 0190f3c2-b to the clipboard\n");
  const auto json = run_on_terminal(run_, {"--json", "copy", UID});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, "");
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir() / "audit.log"));
  EXPECT_EQ(vault_.count("pending_ops"), 0);
}

TEST_F(CopyTest, NoTerminalSaysTheClipboardNeedsOne) {
  const auto result = run_detached({"copy", UID});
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
