#include "bin/commands.h"

namespace fenx {

Status tags_command(TagsCommand) { return make_error("`tags` is not available in this build yet"); }

}  // namespace fenx
