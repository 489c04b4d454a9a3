#include "bin/commands.h"

namespace fenx {

Status label_command(LabelArgs) { return make_error("`label` is not available in this build yet"); }

}  // namespace fenx
