/*
 * Runs the fenx executable through run_program with HOME and VANDU_FENX_HOME both set to the given
 * folder; run_fenx makes that folder a TempDir, which is removed when the call returns.
 */
#include "fenx_run.h"

#include "temp_dir.h"

namespace testsupport {

ProgramResult run_fenx_in(const std::filesystem::path& home, const std::vector<std::string>& args,
                          const std::optional<std::string>& input) {
  ProgramRun run;
  run.executable = FENX_EXE;
  run.args = args;
  run.feed_stdin = input.has_value();
  run.stdin_text = input.value_or("");
  run.env["HOME"] = home.string();
  run.env["VANDU_FENX_HOME"] = home.string();
  // These are removed for the child, not set to empty.
  run.env["ORT_DYLIB_PATH"] = std::nullopt;
  run.env["FENX_THREADS"] = std::nullopt;
  return run_program(run);
}

ProgramResult run_fenx(const std::vector<std::string>& args) {
  TempDir home;
  return run_fenx_in(home.path(), args);
}

}  // namespace testsupport
