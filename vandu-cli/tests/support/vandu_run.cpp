#include "vandu_run.h"

namespace vandu::testing {

VanduRun::VanduRun() {
  std::filesystem::create_directories(home());
  env["HOME"] = home().string();
  env["XDG_CONFIG_HOME"] = std::nullopt;
  env["VANDU_APP_DIR"] = app_dir().string();
  env["VANDU_ALLOW_DELETE"] = std::nullopt;
  env["VANDU_ALLOW_PURGE"] = std::nullopt;
}

testsupport::ProgramResult VanduRun::operator()(const std::vector<std::string>& args,
                                                const std::string& stdin_text) {
  testsupport::ProgramRun run;
  run.executable = VANDU_EXE;
  run.args = args;
  run.stdin_text = stdin_text;
  run.env = env;
  run.working_dir = temp_.path().string();
  return testsupport::run_program(run);
}

}  // namespace vandu::testing
