#include "bin/commands.h"

namespace fenx {

Status doctor_command() { return make_error("`doctor` is not available in this build yet"); }

}  // namespace fenx
