#include "bin/commands.h"

namespace fenx {

Status classify_command(ClassifyArgs) { return make_error("`classify` is not available in this build yet"); }

}  // namespace fenx
