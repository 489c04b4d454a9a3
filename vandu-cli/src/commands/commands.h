#pragma once
// The command handlers that main dispatches to, one per command of the
// command table. Each takes its argument record by value and the run context
// by reference, does its own folder, configuration, grant and vault work, and
// returns success or an error (an ExitError inside it sets the exit status).
//
// Files: status_commands.cpp (status, where), skill_command.cpp,
// read_commands.cpp (get, tags, resolve_uid), search_commands.cpp (search,
// list), export_command.cpp, add_command.cpp, import_command.cpp,
// tag_commands.cpp (tag, edit, promote/unpromote), copy_command.cpp,
// destructive_commands.cpp (rm, tag-rm, purge),
// completions_command.cpp.
#include "cli/args.h"
#include "util/error.h"
#include "util/run_context.h"

namespace vandu {

Status cmd_status(const RunContext& ctx);
Status cmd_where(const RunContext& ctx);
Status cmd_skill(SkillArgs args, const RunContext& ctx);
Status cmd_search(SearchArgs args, const RunContext& ctx);
Status cmd_get(GetArgs args, const RunContext& ctx);
Status cmd_list(ListArgs args, const RunContext& ctx);
Status cmd_export(ExportArgs args, const RunContext& ctx);
Status cmd_tags(const RunContext& ctx);
Status cmd_add(AddArgs args, const RunContext& ctx);
Status cmd_tag(TagArgs args, const RunContext& ctx);
Status cmd_edit(EditArgs args, const RunContext& ctx);
// `promote` (promote = true) and `unpromote` (false).
Status cmd_promote(UidArg args, const RunContext& ctx, bool promote);
Status cmd_copy(UidArg args, const RunContext& ctx);
Status cmd_import(ImportArgs args, const RunContext& ctx);
Status cmd_rm(RmArgs args, const RunContext& ctx);
Status cmd_tag_rm(TagRmArgs args, const RunContext& ctx);
Status cmd_purge(PurgeArgs args, const RunContext& ctx);
// Carried out by main itself: writes the completion script to standard output.
Status cmd_completions(Shell shell, const RunContext& ctx);

}  // namespace vandu
