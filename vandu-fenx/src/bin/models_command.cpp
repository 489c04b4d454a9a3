#include "bin/commands.h"

namespace fenx {

Status models_command(ModelsCommand) { return make_error("`models` is not available in this build yet"); }

}  // namespace fenx
