/*
 * Declares every command, its one-line help and its argument specs as static tables, reached
 * through command_table, global_options and find_command. Each ArgSpec is filled by position: id,
 * form, long name, short letter, value name, a flag set on mandatory positionals, default text,
 * help, and optionally a value kind and a choice list. The constexpr builders fill the common
 * shapes, so most entries name only what differs. The ids are the keys that args.cpp reads back
 * with text, flag, list and size, so renaming one here means renaming it there too.
 */
#include "cli/command_table.h"

#include <array>

namespace vandu::cli {
namespace {

constexpr std::string_view kUidHelp = "Vandu uid (full, or a unique prefix)";
constexpr std::string_view kVaultOnlyHelp = "Only Vault (promoted) vandus";
constexpr std::string_view kLimitHelp = "Max results";
constexpr std::string_view kOffsetHelp = "Skip this many results (pagination)";
constexpr std::string_view kGrantHelp = "Explicit per-invocation grant (prompts unless --yes)";

// The position of each name is the enum value that args.cpp casts to; reordering this list changes
// which SortOrder a word selects.
constexpr auto kSortNames = std::to_array<std::string_view>({"relevance", "newest", "oldest"});
// Same positional mapping for Shell: index 0 is bash, index 4 is zsh.
constexpr auto kShellNames = std::to_array<std::string_view>({"bash", "elvish", "fish", "powershell", "zsh"});

// Every positional uid shares the default help text; purge passes its own wording.
constexpr ArgSpec uid_arg(std::string_view help = kUidHelp) {
  return {"uid", ArgForm::Positional, "", 0, "UID", true, "", help};
}
constexpr ArgSpec flag(std::string_view id, std::string_view name, std::string_view help) {
  return {id, ArgForm::Flag, name, 0, "", false, "", help};
}
constexpr ArgSpec option(std::string_view id, std::string_view name, std::string_view value_name,
                         std::string_view help) {
  return {id, ArgForm::Option, name, 0, value_name, false, "", help};
}
constexpr ArgSpec option_list(std::string_view id, std::string_view name, std::string_view value_name,
                              std::string_view help) {
  return {id, ArgForm::OptionList, name, 0, value_name, false, "", help};
}
constexpr ArgSpec size_option(std::string_view id, std::string_view name, std::string_view value_name,
                              std::string_view default_value, std::string_view help) {
  // The default is text that the parser applies and converts; "50" here must agree with
  // kDefaultLimit in args.h, which holds the same number for records built without the parser.
  return {id, ArgForm::Option, name, 0, value_name, false, default_value, help, ValueKind::UnsignedSize};
}

// These options are available to every command; only quiet, verbose and yes have short letters (q,
// v, y), and verbose is a Count, so "-vv" raises it twice.
const std::array kGlobalOptions = {
    ArgSpec{"json", ArgForm::Flag, "json", 0, "", false, "", "Machine-readable JSON output"},
    ArgSpec{"ndjson", ArgForm::Flag, "ndjson", 0, "", false, "",
            "Newline-delimited JSON (one object per line) for streaming"},
    ArgSpec{"quiet", ArgForm::Flag, "quiet", 'q', "", false, "",
            "Minimal output (ids only) for shell pipelines"},
    ArgSpec{"verbose", ArgForm::Count, "verbose", 'v', "", false, "", "Increase logging detail"},
    ArgSpec{"dry_run", ArgForm::Flag, "dry-run", 0, "", false, "",
            "Print what a mutating command would do, without writing"},
    ArgSpec{"yes", ArgForm::Flag, "yes", 'y', "", false, "", "Skip interactive confirmation prompts"},
};

// Commands that take no arguments share this empty list.
const std::array<ArgSpec, 0> kNoArgs = {};
const std::array kUidArgs = {uid_arg()};
const std::array kGetArgs = {uid_arg(), flag("raw", "raw", "Print only the content body (pipeable)")};
const std::array kListArgs = {
    flag("vault", "vault", kVaultOnlyHelp),
    size_option("limit", "limit", "LIMIT", "50", kLimitHelp),
    size_option("offset", "offset", "OFFSET", "0", kOffsetHelp),
};
// The query positional is optional, so `search` can run on filters alone. Sort is a Choice limited
// to kSortNames with "relevance" as its default text.
const std::array kSearchArgs = {
    ArgSpec{"query", ArgForm::Positional, "", 0, "QUERY", false, "",
            "Free-text query. `tag:x` filters by tag; punctuation is handled safely"},
    option_list("tag", "tag", "TAG", "Filter to vandus carrying this tag (machine or user). Repeatable"),
    flag("vault", "vault", kVaultOnlyHelp),
    option("after", "after", "AFTER", "Created on/after this date (YYYY-MM-DD or epoch seconds)"),
    option("before", "before", "BEFORE", "Created on/before this date (YYYY-MM-DD or epoch seconds)"),
    size_option("limit", "limit", "LIMIT", "50", kLimitHelp),
    size_option("offset", "offset", "OFFSET", "0", kOffsetHelp),
    ArgSpec{"sort", ArgForm::Option, "sort", 0, "SORT", false, "relevance", "Result ordering",
            ValueKind::Choice, kSortNames},
};
const std::array kExportArgs = {
    uid_arg(),
    ArgSpec{"out", ArgForm::Positional, "", 0, "OUT", true, "",
            "Output path, or - for stdout. With --all, this is a directory"},
    option("attachment", "attachment", "ATTACHMENT",
           "For a bundle vandu: which attachment to extract (its id or name)"),
    flag("all", "all", "Extract every attachment of a bundle into the output directory"),
};
// TEXT is optional because a missing text with no --file means the body is read from standard
// input.
const std::array kAddArgs = {
    ArgSpec{"text", ArgForm::Positional, "", 0, "TEXT", false, "",
            "Text body. If omitted and no --file, reads stdin"},
    option_list("file", "file", "FILE", "Attach file(s); one file → a file vandu, many → a bundle vandu"),
    option("title", "title", "TITLE", "Title"),
    option_list("tag", "tag", "TAG", "User tag(s) to apply. Repeatable"),
    flag("vault", "vault", "Save straight to the Vault (promoted)"),
    option("note", "note", "NOTE", "Annotation note"),
};
// SPECS is an optional positional list, so `tag <uid>` with no changes parses.
const std::array kTagArgs = {
    uid_arg(),
    ArgSpec{"specs", ArgForm::PositionalList, "", 0, "SPECS", false, "",
            "Tag changes: `+tag` to add, `-tag` to remove (bare = add)"},
};
const std::array kEditArgs = {
    uid_arg(),
    option("title", "title", "TITLE", "New title"),
    option("note", "note", "NOTE", "New note"),
    option("set_tags", "set-tags", "SET_TAGS", "Replace user tags with this comma-separated list"),
};
const std::array kImportArgs = {
    ArgSpec{"file", ArgForm::Positional, "", 0, "FILE", true, "",
            "NDJSON file (or - for stdin). Each line: {content, title?, note?, tags?, vault?}"},
};
// rm and tag-rm both use the id "allow_delete", which rm_args_from and tag_rm_args_from read back.
const std::array kRmArgs = {
    ArgSpec{"uids", ArgForm::PositionalList, "", 0, "UIDS", false, "",
            "Vandu uid(s) (full or unique prefix)"},
    flag("allow_delete", "allow-delete", kGrantHelp),
};
const std::array kTagRmArgs = {
    ArgSpec{"tag", ArgForm::Positional, "", 0, "TAG", true, "",
            "The tag to remove from every vandu that carries it"},
    flag("allow_delete", "allow-delete", kGrantHelp),
};
// purge carries no grant flag of its own; --hard is its only flag.
const std::array kPurgeArgs = {
    uid_arg("Vandu uid (full or unique prefix)"),
    flag("hard", "hard", "Required acknowledgement that this is permanent and not backed up"),
};
const std::array kSkillArgs = {
    flag("install", "install", "Install the skill into an agent's skills dir instead of printing it"),
    option("dir", "dir", "DIR", "Target directory for --install (default: ~/.claude/skills/vandu)"),
};
// The shell is a mandatory Choice over kShellNames, so any other word is refused when parsed.
const std::array kCompletionsArgs = {
    ArgSpec{"shell", ArgForm::Positional, "", 0, "SHELL", true, "", "", ValueKind::Choice, kShellNames},
};

// The `tag` example shows the removal after "--": a word beginning with "-"
// before it would be read as an option and refused.
const CommandSpec kCommands[] = {
    {CommandId::Status, "status", "Show whether the app is installed + local vault stats", kNoArgs},
    {CommandId::Where, "where", "Print the app data dir and database path", kNoArgs},
    {CommandId::Skill, "skill", "Print or install the agent skill for this CLI", kSkillArgs},
    {CommandId::Search, "search", "Search the vault (FTS5 + bm25). Supports tag:/date/vault filters",
     kSearchArgs},
    {CommandId::Get, "get", "Print one vandu's content and metadata", kGetArgs},
    {CommandId::List, "list", "List recent vandus (stream or vault)", kListArgs},
    {CommandId::Export, "export", "Write a vandu's blob/attachment(s) to a path (from the local cache)",
     kExportArgs},
    {CommandId::Tags, "tags", "Show tag frequencies (user vs machine tags)", kNoArgs},
    {CommandId::Add, "add", "Add a vandu from text, stdin, or file(s)", kAddArgs},
    {CommandId::Tag, "tag", "Add/remove user tags on a vandu (e.g. `tag <uid> +ops -- -draft`)", kTagArgs},
    {CommandId::Edit, "edit", "Edit a vandu's title, note, or tags", kEditArgs},
    {CommandId::Promote, "promote", "Promote a vandu to the Vault", kUidArgs},
    {CommandId::Unpromote, "unpromote", "Remove a vandu from the Vault (back to the stream)", kUidArgs},
    {CommandId::Copy, "copy", "Put a stored vandu back on the system clipboard", kUidArgs},
    {CommandId::Import, "import", "Bulk add vandus from an NDJSON file (or - for stdin)", kImportArgs},
    {CommandId::Rm, "rm", "Soft-delete vandus (tombstone). Requires the delete capability", kRmArgs},
    {CommandId::TagRm, "tag-rm", "Remove a tag across the whole corpus. Requires the delete capability",
     kTagRmArgs},
    {CommandId::Purge, "purge", "Permanently purge a vandu. Requires the purge capability", kPurgeArgs},
    {CommandId::Completions, "completions", "Generate a shell completion script", kCompletionsArgs},
};
// Adding a CommandId without a row here, or a row without an id, fails the build.
static_assert(std::size(kCommands) == kCommandCount, "one spec for every command");

}  // namespace

// The spans view the static arrays and stay valid for the whole run.
std::span<const ArgSpec> global_options() { return kGlobalOptions; }
std::span<const CommandSpec> command_table() { return kCommands; }

// Exact, linear match on the full name, first row wins; there is no prefix matching, and an
// unknown name gives nullptr.
const CommandSpec* find_command(std::string_view name) {
  for (const CommandSpec& spec : kCommands)
    if (spec.name == name) return &spec;
  return nullptr;
}

std::span<const std::string_view> sort_names() { return kSortNames; }
std::span<const std::string_view> shell_names() { return kShellNames; }

}  // namespace vandu::cli
