#include "bin/commands.h"

namespace fenx {

Status embed_command(EmbedArgs) { return make_error("`embed` is not available in this build yet"); }

}  // namespace fenx
