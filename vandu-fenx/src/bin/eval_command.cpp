#include "bin/commands.h"

namespace fenx {

Status eval_command(EvalArgs) { return make_error("`eval` is not available in this build yet"); }

}  // namespace fenx
