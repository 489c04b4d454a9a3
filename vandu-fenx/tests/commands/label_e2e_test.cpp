// `fenx label` run as a user would, before any model is usable: the offline
// check, the first-run download, and a complete labeler that cannot load
// without the runtime.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../models/model_files.h"
#include "fenx_home.h"
#include "run_program.h"
#include "temp_dir.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testing::FenxHome;
using testsupport::ProgramResult;

// Runs `label` in a private home with no models and no runtime library, to see what happens before
// a model is usable. With --offline and no labeler, the command stops before anything else and
// creates no models folder. Once a labeler is planted, --offline makes no difference and the next
// stop is the missing runtime library. Without --offline, a missing labeler is downloaded first
// from the host named in FENX_MODEL_HOST, and a failed download ends the command with status 1.
TEST(LabelCommand, OfflineWithoutTheLabelerFailsBeforeAnythingElse) {
  FenxHome home;
  const fs::path note = home.write("note.txt", "hello");
  ProgramResult r = home.run({"label", "--offline", "--text", "x", note.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "error: labeler model not downloaded (drop --offline, or run `fenx models download --label`)\n");
  // The absence of the models folder shows that nothing was fetched or created.
  EXPECT_FALSE(fs::exists(home.models())) << "nothing may be fetched or created";
}

TEST(LabelCommand, OfflineChangesNothingOnceTheLabelerIsPresent) {
  FenxHome home;
  // The labeler files are planted, so only the runtime library is missing.
  testing::plant_spec(home.models(), model_spec(kLabelerModel));
  const std::string runtime_missing = "error: onnxruntime library not found at " +
                                      (home.models() / "libonnxruntime.so.1").string() +
                                      " (run `fenx models download`)\n";
  // Running with --compact instead of --offline gives the same error, so --offline alone changes
  // nothing here.
  for (const char* offline : {"--offline", "--compact"}) {
    SCOPED_TRACE(offline);
    ProgramResult r = home.run({"label", offline, "--text", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, runtime_missing);
  }
}

TEST(LabelCommand, AMissingLabelerIsFetchedFirstAndItsFailureEndsTheCommand) {
  testsupport::TempDir home;
  testsupport::ProgramRun program;
  program.executable = FENX_EXE;
  program.args = {"label", "--text", "x"};
  program.feed_stdin = false;
  program.env["HOME"] = home.path().string();
  program.env["VANDU_FENX_HOME"] = home.path().string();
  program.env["ORT_DYLIB_PATH"] = std::nullopt;
  // Nothing listens on this port, so the first file fails at once.
  program.env["FENX_MODEL_HOST"] = "https://127.0.0.1:1";
  // The run is built by hand because FenxHome::run offers no way to set FENX_MODEL_HOST.
  ProgramResult r = testsupport::run_program(program);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  const std::string expected_start =
      "downloading the Qwen3.5 labeler (~666 MB, one-time)\n"
      "downloading onnxruntime 1.24.2 \u2026\n"
      "error: download https://127.0.0.1:1/vandu-fenx/v1/libonnxruntime.so.1: ";
  // Only the start is compared, because the text after the URL comes from the failed connection.
  EXPECT_EQ(r.err.substr(0, expected_start.size()), expected_start) << r.err;
}

}  // namespace
}  // namespace fenx
