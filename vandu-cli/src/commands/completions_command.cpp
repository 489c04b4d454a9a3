// completions: the shell completion script on standard output.
#include <nlohmann/json.hpp>

#include "app/output.h"
#include "cli/command_table.h"
#include "cli/completions.h"
#include "commands/commands.h"
#include "platform/std_streams.h"

namespace vandu {

Status cmd_completions(Shell shell, const RunContext& ctx) {
  // Under --json the script is the member of one answer, for a program to write where it wants.
  Status written =
      is_json_mode(ctx.mode)
          ? print_json(ctx.mode,
                       nlohmann::json{{"script", cli::completion_script(shell)},
                                      {"shell", cli::shell_names()[static_cast<std::size_t>(shell)]}})
          : write_stdout(cli::completion_script(shell));
  if (written) written = flush_stdout();
  if (!written) return Error("failed to write completion file");
  return {};
}

}  // namespace vandu
