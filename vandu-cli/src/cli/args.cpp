/*
 * Turns the parser's values into the per-command records by looking each one up under the id that
 * the command table gives it, so the ids here must match those ids. Choice values become enum
 * values by their position in the table's name lists.
 */
#include "cli/args.h"

#include <algorithm>

namespace vandu {
namespace {

// Index of the parsed value in its value list (validated by the parser).
std::size_t choice_index(const cli::ParsedArgs& args, std::string_view id,
                         std::span<const std::string_view> names) {
  const std::string value = args.text(id);
  const auto it = std::find(names.begin(), names.end(), value);
  return it == names.end() ? 0 : static_cast<std::size_t>(it - names.begin());
}

}  // namespace

UidArg uid_arg_from(const cli::ParsedArgs& args) { return {args.text("uid")}; }

GetArgs get_args_from(const cli::ParsedArgs& args) { return {args.text("uid"), args.flag("raw")}; }

ListArgs list_args_from(const cli::ParsedArgs& args) {
  return {args.flag("vault"), args.size("limit"), args.size("offset")};
}

SearchArgs search_args_from(const cli::ParsedArgs& args) {
  SearchArgs out;
  out.query = args.optional_text("query");
  out.tag = args.list("tag");
  out.vault = args.flag("vault");
  out.after = args.optional_text("after");
  out.before = args.optional_text("before");
  out.limit = args.size("limit");
  out.offset = args.size("offset");
  // The cast holds only while SortOrder lists its values in the order of kSortNames: relevance,
  // newest, oldest.
  out.sort = static_cast<SortOrder>(choice_index(args, "sort", cli::sort_names()));
  return out;
}

ExportArgs export_args_from(const cli::ParsedArgs& args) {
  return {args.text("uid"), args.text("out"), args.optional_text("attachment"), args.flag("all")};
}

AddArgs add_args_from(const cli::ParsedArgs& args) {
  // The braces fill AddArgs in declaration order, so this order must follow the struct's fields.
  return {args.optional_text("text"), args.list("file"),  args.optional_text("title"),
          args.list("tag"),           args.flag("vault"), args.optional_text("note")};
}

TagArgs tag_args_from(const cli::ParsedArgs& args) { return {args.text("uid"), args.list("specs")}; }

EditArgs edit_args_from(const cli::ParsedArgs& args) {
  return {args.text("uid"), args.optional_text("title"), args.optional_text("note"),
          args.optional_text("set_tags")};
}

ImportArgs import_args_from(const cli::ParsedArgs& args) { return {args.text("file")}; }

RmArgs rm_args_from(const cli::ParsedArgs& args) { return {args.list("uids"), args.flag("allow_delete")}; }

TagRmArgs tag_rm_args_from(const cli::ParsedArgs& args) {
  return {args.text("tag"), args.flag("allow_delete")};
}

PurgeArgs purge_args_from(const cli::ParsedArgs& args) { return {args.text("uid"), args.flag("hard")}; }

SkillArgs skill_args_from(const cli::ParsedArgs& args) {
  return {args.flag("install"), args.optional_text("dir")};
}

Shell shell_from(const cli::ParsedArgs& args) {
  // Shell lists Bash, Elvish, Fish, Powershell, Zsh, in the order of kShellNames, which this cast
  // depends on.
  return static_cast<Shell>(choice_index(args, "shell", cli::shell_names()));
}

}  // namespace vandu
