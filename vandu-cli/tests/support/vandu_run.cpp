/*
 * Runs the built vandu for tests and adds three small file readers. The constructor creates the
 * private home and fills env. Each call copies env into a ProgramRun, starts the executable in the
 * temporary root and returns the child's result.
 */
#include "vandu_run.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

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

std::vector<nlohmann::json> audit_lines(const VanduRun& run) {
  std::vector<nlohmann::json> lines;
  std::ifstream log(run.state_dir() / "audit.log");
  // An absent log fails the first getline, so the result is empty. A line that is not JSON makes
  // parse throw.
  for (std::string line; std::getline(log, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

unsigned file_mode(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  // Keeps only the permission bits: a regular file's 0100600 becomes 0600.
  return info.st_mode & 0777U;
}

std::string read_all(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace vandu::testing
