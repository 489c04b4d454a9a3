// The destructive commands: rm, tag-rm, purge.
#include "commands/commands.h"

namespace vandu {

Status cmd_rm(RmArgs, const RunContext&) { return not_available("rm"); }

Status cmd_tag_rm(TagRmArgs, const RunContext&) { return not_available("tag-rm"); }

Status cmd_purge(PurgeArgs, const RunContext&) { return not_available("purge"); }

}  // namespace vandu
