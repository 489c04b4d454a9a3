#include "bin/commands.h"

namespace fenx {

Status taxonomy_command() { return make_error("`taxonomy` is not available in this build yet"); }

}  // namespace fenx
