// skill: print the agent instruction text, or install it as SKILL.md.
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "app/output.h"
#include "cli/skill_text.h"
#include "commands/commands.h"
#include "platform/std_streams.h"
#include "util/terminal_text.h"
#include "vault/folders.h"

namespace vandu {
namespace {

constexpr std::string_view kSkillFileName = "SKILL.md";

// The install folder used when args.dir is not given.
std::filesystem::path default_skill_dir(const std::filesystem::path& home) {
  return home / ".claude" / "skills" / "vandu";
}

Status write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (file) file.close();
  // Covers failures to open, write or close alike: each leaves the stream failed and skips the
  // steps after it.
  if (!file) {
    // A stream failure need not set errno, so EIO is reported when it is zero.
    const std::error_code error(errno != 0 ? errno : EIO, std::generic_category());
    return Error(error.message()).context("writing " + display_path(path));
  }
  return {};
}

}  // namespace

Status cmd_skill(SkillArgs args, const RunContext& ctx) {
  if (!args.install) {
    // Under --json the text is the member of one answer.
    if (is_json_mode(ctx.mode)) return print_json(ctx.mode, nlohmann::json{{"skill", skill_text()}});
    return write_stdout(skill_text());
  }

  std::filesystem::path dir;
  if (args.dir) {
    dir = *args.dir;
  } else {
    const auto home = home_dir();
    if (!home) return Error("could not resolve your home directory");
    dir = default_skill_dir(*home);
  }
  std::error_code error;
  // An existing folder is not an error; only a failed creation sets error.
  std::filesystem::create_directories(dir, error);
  if (error) return Error(error.message()).context("creating " + display_path(dir));

  const std::filesystem::path file = dir / kSkillFileName;
  // Cleared so that a value left by earlier calls is not reported as the cause of a write failure.
  errno = 0;
  if (Status written = write_file(file, skill_text()); !written) return written;

  // When the absolute path cannot be formed, the path as built is shown, since the file is already
  // written.
  const std::filesystem::path shown = std::filesystem::absolute(file, error);
  const std::string path_text = display_path(error ? file : shown);
  if (is_json_mode(ctx.mode)) {
    // ordered_json keeps "installed" before "path" in the output.
    nlohmann::ordered_json report;
    report["installed"] = true;
    report["path"] = path_text;
    return print_json(ctx.mode, report);
  }
  return write_stdout("Installed the vandu skill to " + terminal_safe(path_text) +
                      "\nStart a new agent session to pick it up.\n");
}

}  // namespace vandu
