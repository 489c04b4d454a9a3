// Output that cannot be written must fail the command: a caller that reads
// only the exit status would otherwise take a cut-off result for a whole one.
#include <gtest/gtest.h>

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
  // classify flushes each record itself, so by the end the cause is gone.
  const Case cases[] = {
      {{"classify", "--no-ml", "--text", "hello there"}, "error: write standard output: output cut off\n"},
      {{"taxonomy"}, "error: write standard output: No space left on device (os error 28)\n"},
      {{"rules", "test", "hello"}, "error: write standard output: No space left on device (os error 28)\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = run_into_full_device(home, c.args);
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_EQ(r.err, c.error) << c.args[0];
  }
}

TEST(OutputFailure, ResidentModeStopsQuietlyWhenItsReaderIsGone) {
  TempDir home;
  const ProgramResult r =
      run_into_full_device(home, {"classify", "--no-ml", "--serve"}, "{\"text\":\"a\"}\n{\"text\":\"b\"}\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace
