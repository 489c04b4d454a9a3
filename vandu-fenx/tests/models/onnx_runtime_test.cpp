/*
 * Checks how the onnxruntime library is picked and bound, and what error text each failure gives.
 * onnxruntime_error takes a models folder and returns either an error text or nothing, and
 * outcome_text turns nothing into "bound". The first outcome is kept for the rest of the process
 * (see OutcomeIsKeptForTheWholeProcess), so most cases bind inside run_in_child with
 * ORT_DYLIB_PATH set or unset only there. That leaves the test process itself unbound. Candidate
 * order and log-level parsing are pure functions and are checked in the test process, using
 * ScopedEnv.
 */
#include "models/onnx_runtime.h"

#include <gtest/gtest.h>

#include <fstream>

#include "child_process.h"
#include "models/inference_session.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testing::run_in_child;

// Collapses success into the word "bound", so success and every failure compare as one string.
std::string outcome_text(const fs::path& folder) {
  auto error = onnxruntime_error(folder);
  return error ? *error : "bound";
}

fs::path fake_library(const std::string& variant) {
  return fs::path(FAKE_ORT_DIR) / ("libfake_ort_" + variant + ".so");
}

// Each case binds in a fresh child: the parent's outcome is not touched.
std::string bind_in_child(const std::optional<std::string>& dylib_path, const fs::path& folder) {
  // The environment change happens only in the child, so the parent's variable and binding outcome
  // stay as they were.
  return run_in_child([&] {
    if (dylib_path)
      ::setenv("ORT_DYLIB_PATH", dylib_path->c_str(), 1);
    else
      ::unsetenv("ORT_DYLIB_PATH");
    return outcome_text(folder);
  });
}

// When ORT_DYLIB_PATH is set it is final: a missing file there is reported even though the folder
// holds a working library (a symlink to ORT_TEST_LIBRARY). Nothing falls back to the folder. With
// the variable unset, the same folder binds.
TEST(OnnxRuntimeBinding, DylibPathAtAMissingFileWinsOverAGoodLibraryInTheModelsFolder) {
  testsupport::TempDir dir;
  fs::create_symlink(ORT_TEST_LIBRARY, dir.path() / "libonnxruntime.so.1");
  const std::string missing = (dir.path() / "nowhere/libonnxruntime.so.1").string();
  EXPECT_EQ(bind_in_child(missing, dir.path()),
            "onnxruntime library not found at " + missing + " (run `fenx models download`)");
  EXPECT_EQ(bind_in_child(std::nullopt, dir.path()), "bound");
}

// After a failed first bind, pointing ORT_DYLIB_PATH at a good library changes nothing.
// build_session also returns that same stored error text.
TEST(OnnxRuntimeBinding, OutcomeIsKeptForTheWholeProcess) {
  testsupport::TempDir dir;
  const std::string missing = (dir.path() / "missing.so").string();
  std::string text = run_in_child([&] {
    ::setenv("ORT_DYLIB_PATH", missing.c_str(), 1);
    std::string first = outcome_text(dir.path());
    ::setenv("ORT_DYLIB_PATH", ORT_TEST_LIBRARY, 1);
    std::string second = outcome_text(dir.path());
    // No session can be built, and asking does not crash.
    auto session = build_session(dir.path() / "model.onnx", 1);
    return first + "|" + second + "|" + (session ? "session" : session.error());
  });
  const std::string expected =
      "onnxruntime library not found at " + missing + " (run `fenx models download`)";
  EXPECT_EQ(text, expected + "|" + expected + "|" + expected);
}

// Without any earlier bind attempt, build_session returns an error string rather than a session.
TEST(OnnxRuntimeBinding, BuildSessionBeforeAnyBindingIsAnErrorNotACrash) {
  testsupport::TempDir dir;
  std::string text = run_in_child([&] {
    auto session = build_session(dir.path() / "model.onnx", 1);
    return session ? std::string("session") : session.error();
  });
  EXPECT_EQ(text, "onnxruntime is not loaded");
}

// With no variable and no file, the error names the folder's libonnxruntime.so.1 path.
TEST(OnnxRuntimeBinding, EmptyFolderNamesTheFolderCopy) {
  testsupport::TempDir dir;
  EXPECT_EQ(bind_in_child(std::nullopt, dir.path()), "onnxruntime library not found at " +
                                                         (dir.path() / "libonnxruntime.so.1").string() +
                                                         " (run `fenx models download`)");
}

// The folder copy is chosen whatever its size, so a 13-byte text file is still loaded. The error
// starts with "failed to load from `<path>`: " followed by the loader's message.
TEST(OnnxRuntimeBinding, ATinyFolderCopyIsStillChosenAndFailsToLoad) {
  testsupport::TempDir dir;
  fs::path tiny = dir.write("libonnxruntime.so.1", "not a library");
  std::string text = bind_in_child(std::nullopt, dir.path());
  EXPECT_EQ(text.rfind("failed to load from `" + tiny.string() + "`: ", 0), 0u) << text;
  EXPECT_NE(text.find("libonnxruntime.so.1"), std::string::npos) << text;
}

// A relative ORT_DYLIB_PATH is taken from the working directory, so the child changes into dir
// first and the models folder plays no part.
TEST(OnnxRuntimeBinding, ARelativeDylibPathNotBesideTheExecutableIsUsedAsGiven) {
  testsupport::TempDir dir;
  fs::create_directories(dir.path() / "lib");
  fs::create_symlink(ORT_TEST_LIBRARY, dir.path() / "lib/libonnxruntime.so.1");
  std::string text = run_in_child([&] {
    if (::chdir(dir.path().c_str()) != 0) return std::string("chdir failed");
    ::setenv("ORT_DYLIB_PATH", "lib/libonnxruntime.so.1", 1);
    return outcome_text(dir.path() / "models");
  });
  EXPECT_EQ(text, "bound");
}

// Each fake library gives its own text: a missing OrtGetApiBase export, a version below 1.24, no
// API table. A newer version binds normally.
TEST(OnnxRuntimeBinding, BrokenLibrariesGiveTheirOwnTexts) {
  testsupport::TempDir dir;
  struct Case {
    std::string variant;
    std::string expected;
  };
  const Case cases[] = {
      {"no_api_base", "expected `OrtGetApiBase` to be present in libonnxruntime"},
      {"old_version", "ONNX Runtime at `" + fake_library("old_version").string() +
                          "` reports version 1.23.4, but version 1.24 or later is required"},
      {"no_api_table", "Failed to initialize ORT API"},
      {"newer_version", "bound"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bind_in_child(fake_library(c.variant).string(), dir.path()), c.expected) << c.variant;
}

// onnxruntime_candidate_path only picks a path and does not load it. A set variable is used as
// given. A value that is not valid UTF-8 ("\xff") is ignored and the folder path is returned even
// when no file is there. With the variable unset, the folder path is returned whether or not the
// file exists.
TEST(OnnxRuntimeBinding, CandidateOrder) {
  testsupport::TempDir dir;
  testing::ScopedEnv env;
  env.set("ORT_DYLIB_PATH", "/somewhere/lib.so");
  EXPECT_EQ(onnxruntime_candidate_path(dir.path()), fs::path("/somewhere/lib.so"));
  env.set("ORT_DYLIB_PATH", "\xff");
  EXPECT_EQ(onnxruntime_candidate_path(dir.path()), dir.path() / "libonnxruntime.so.1");
  env.unset("ORT_DYLIB_PATH");
  dir.write("libonnxruntime.so.1", "x");
  EXPECT_EQ(onnxruntime_candidate_path(dir.path()), dir.path() / "libonnxruntime.so.1");
}

// Lowercase names map to 0 through 4, from verbose up to fatal. Matching is case-sensitive, so
// "WARNING", an empty value and an unset variable all give 3.
TEST(OnnxRuntimeBinding, LogLevelFromOrtLog) {
  const std::pair<std::optional<std::string>, int> cases[] = {
      {"verbose", 0}, {"info", 1},    {"warning", 2}, {"fatal", 4},
      {"error", 3},   {"WARNING", 3}, {"", 3},        {std::nullopt, 3}};
  for (const auto& [text, level] : cases)
    EXPECT_EQ(ort::log_level_from(text), level) << text.value_or("unset");
}

}  // namespace
}  // namespace fenx
