// `fenx label` run as a user would, before any model is usable: the offline
// check, and a complete labeler that cannot load without the runtime.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../models/model_files.h"
#include "fenx_home.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testing::FenxHome;
using testsupport::ProgramResult;

TEST(LabelCommand, OfflineWithoutTheLabelerFailsBeforeAnythingElse) {
  FenxHome home;
  const fs::path note = home.write("note.txt", "hello");
  ProgramResult r = home.run({"label", "--offline", "--text", "x", note.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "error: labeler model not downloaded (drop --offline, or run `fenx models download --label`)\n");
  EXPECT_FALSE(fs::exists(home.models())) << "nothing may be fetched or created";
}

TEST(LabelCommand, OfflineChangesNothingOnceTheLabelerIsPresent) {
  FenxHome home;
  testing::plant_spec(home.models(), model_spec(kLabelerModel));
  const std::string runtime_missing = "error: onnxruntime library not found at " +
                                      (home.models() / "libonnxruntime.so.1").string() +
                                      " (run `fenx models download`)\n";
  for (const char* offline : {"--offline", "--compact"}) {
    SCOPED_TRACE(offline);
    ProgramResult r = home.run({"label", offline, "--text", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, runtime_missing);
  }
}

}  // namespace
}  // namespace fenx
