#pragma once
// Runs the built `vandu` as a user would, inside a private temporary home:
// HOME points at <tmp>/home, XDG_CONFIG_HOME is removed (so the roaming
// folder is <tmp>/home/.config), VANDU_APP_DIR points at <tmp>/app and the
// deletion grants of the environment are removed.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "run_program.h"
#include "temp_dir.h"

namespace vandu::testing {

class VanduRun {
 public:
  VanduRun();
  std::filesystem::path root() const { return temp_.path(); }
  std::filesystem::path home() const { return temp_.path() / "home"; }
  std::filesystem::path app_dir() const { return temp_.path() / "app"; }
  // <home>/.config/vandu-cli
  std::filesystem::path state_dir() const { return home() / ".config" / "vandu-cli"; }

  // Variables for the child: a value sets, nullopt removes. Persist across runs.
  std::map<std::string, std::optional<std::string>> env;

  testsupport::ProgramResult operator()(const std::vector<std::string>& args,
                                        const std::string& stdin_text = "");

 private:
  testsupport::TempDir temp_;
};

// The lines of the run's audit log, each parsed; none when there is no log.
std::vector<nlohmann::json> audit_lines(const VanduRun& run);

// The permission bits of `path`, 0 when it does not exist.
unsigned file_mode(const std::filesystem::path& path);

// The whole of a file, empty when it cannot be read.
std::string read_all(const std::filesystem::path& path);

}  // namespace vandu::testing
