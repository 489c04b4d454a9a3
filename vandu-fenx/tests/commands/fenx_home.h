#pragma once
// A private fenx home for end-to-end tests: its own HOME and VANDU_FENX_HOME,
// no runtime library from the environment, and the built program run in it.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run_program.h"
#include "temp_dir.h"

namespace fenx::testing {

class FenxHome {
 public:
  testsupport::ProgramResult run(const std::vector<std::string>& args,
                                 const std::string& working_dir = "") const {
    testsupport::ProgramRun program;
    program.executable = FENX_EXE;
    program.args = args;
    program.feed_stdin = false;
    program.working_dir = working_dir;
    program.env["HOME"] = home_.path().string();
    program.env["VANDU_FENX_HOME"] = home_.path().string();
    program.env["ORT_DYLIB_PATH"] = std::nullopt;
    program.env["FENX_THREADS"] = std::nullopt;
    return testsupport::run_program(program);
  }

  const std::filesystem::path& root() const { return home_.path(); }
  std::filesystem::path models() const { return home_.path() / "models"; }
  std::filesystem::path write(const std::string& relative, const std::string& content) const {
    return home_.write(relative, content);
  }
  std::string read(const std::string& relative) const { return home_.read(relative); }

 private:
  testsupport::TempDir home_;
};

}  // namespace fenx::testing
