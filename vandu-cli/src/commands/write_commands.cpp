// The writing commands: add, import, tag, edit, promote/unpromote, copy.
#include "commands/commands.h"

namespace vandu {

// Each command here only returns not_available with its command name. Its arguments and context go
// unused.
Status cmd_add(AddArgs, const RunContext&) { return not_available("add"); }

Status cmd_import(ImportArgs, const RunContext&) { return not_available("import"); }

Status cmd_tag(TagArgs, const RunContext&) { return not_available("tag"); }

Status cmd_edit(EditArgs, const RunContext&) { return not_available("edit"); }

// One handler serves both commands. The flag only picks which name the status carries.
Status cmd_promote(UidArg, const RunContext&, bool promote) {
  return not_available(promote ? "promote" : "unpromote");
}

Status cmd_copy(UidArg, const RunContext&) { return not_available("copy"); }

}  // namespace vandu
