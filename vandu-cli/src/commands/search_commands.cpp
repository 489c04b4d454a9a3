// search and list.
#include "commands/commands.h"

namespace vandu {

Status cmd_search(SearchArgs, const RunContext&) { return not_available("search"); }

Status cmd_list(ListArgs, const RunContext&) { return not_available("list"); }

}  // namespace vandu
