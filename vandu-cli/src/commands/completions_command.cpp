// completions: the shell completion script on standard output.
#include "cli/completions.h"
#include "commands/commands.h"
#include "platform/std_streams.h"

namespace vandu {

Status cmd_completions(Shell shell) {
  Status written = write_stdout(cli::completion_script(shell));
  if (written) written = flush_stdout();
  if (!written) return Error("failed to write completion file");
  return {};
}

}  // namespace vandu
