// export: an item's blob, or one or all attachments of a bundle.
#include "commands/commands.h"

namespace vandu {

Status cmd_export(ExportArgs, const RunContext&) { return not_available("export"); }

}  // namespace vandu
