// Output that cannot be written must fail the command: a caller that reads
// only the exit status would otherwise take a cut-off result for a whole one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "temp_dir.h"

namespace {

using testsupport::ProgramResult;
using testsupport::ProgramRun;
using testsupport::TempDir;

// Runs fenx with standard output sent to /dev/full, where every write fails
// with "No space left on device".
ProgramResult run_into_full_device(const TempDir& home, const std::vector<std::string>& args,
                                   const std::string& input = "") {
  ProgramRun run;
  run.executable = "/bin/sh";
  run.args = {"-c", "exec \"$@\" > /dev/full", "sh", FENX_EXE};
  run.args.insert(run.args.end(), args.begin(), args.end());
  run.stdin_text = input;
  run.env["HOME"] = home.path().string();
  run.env["VANDU_FENX_HOME"] = home.path().string();
  return testsupport::run_program(run);
}

TEST(OutputFailure, OneShotCommandsFailWhenTheirOutputIsLost) {
  TempDir home;
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const char* no_space = "error: write standard output: No space left on device (os error 28)\n";
  // Help and version pages are output like any other.
  const Case cases[] = {
      {{"classify", "--no-ml", "--text", "hello there"}, no_space},
      {{"taxonomy"}, no_space},
      {{"rules", "test", "hello"}, no_space},
      {{"--help"}, no_space},
      {{"--version"}, no_space},
      {{"-V"}, no_space},
      {{"classify", "--help"}, no_space},
      {{"models", "-h"}, no_space},
      {{"help", "classify"}, no_space},
  };
  for (const Case& c : cases) {
    const ProgramResult r = run_into_full_device(home, c.args);
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_EQ(r.err, c.error) << c.args[0];
  }
}

// Answers lost to a full disk are lost to a reader still waiting for them:
// the loop must say so and fail.
TEST(OutputFailure, ResidentModeFailsWhenItsOutputIsFull) {
  TempDir home;
  const ProgramResult r =
      run_into_full_device(home, {"classify", "--no-ml", "--serve"}, "{\"text\":\"a\"}\n{\"text\":\"b\"}\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "error: write standard output: No space left on device (os error 28)\n");
}

// Runs fenx with standard output a pipe whose reading end is already closed,
// standard input from `input` and standard error into a file.
ProgramResult run_into_closed_pipe(const TempDir& home, const std::vector<std::string>& args,
                                   const std::string& input) {
  const std::string in_path = home.write("requests.ndjson", input).string();
  const std::string err_path = (home.path() / "stderr.txt").string();
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {};
  ::close(pipe_ends[0]);
  std::vector<std::string> argv_text = {FENX_EXE};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(in_path.c_str(), O_RDONLY);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, STDIN_FILENO);
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::setenv("VANDU_FENX_HOME", home.path().c_str(), 1);
    ::execv(FENX_EXE, argv.data());
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ProgramResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.err = home.read("stderr.txt");
  return result;
}

// A reader that closed the pipe wants no more answers: the loop ends
// quietly, neither killed by the broken pipe nor reporting an error.
TEST(OutputFailure, ResidentModeStopsQuietlyWhenItsReaderIsGone) {
  TempDir home;
  const ProgramResult r =
      run_into_closed_pipe(home, {"classify", "--no-ml", "--serve"}, "{\"text\":\"a\"}\n{\"text\":\"b\"}\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace
