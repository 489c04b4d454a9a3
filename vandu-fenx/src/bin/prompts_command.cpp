#include "bin/commands.h"

namespace fenx {

Status prompts_command(PromptsCommand) { return make_error("`prompts` is not available in this build yet"); }

}  // namespace fenx
