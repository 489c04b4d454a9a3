#pragma once
// The argument records that the parser hands to the command handlers, one
// per command family. Field names and order follow the command table;
// list fields keep the order in which the values were given.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/parser.h"
#include "util/run_context.h"

namespace vandu {

inline constexpr uint64_t kDefaultLimit = 50;

struct UidArg {  // promote, unpromote, copy
  std::string uid;
};

struct GetArgs {
  std::string uid;
  bool raw = false;
};

struct ListArgs {
  bool vault = false;
  uint64_t limit = kDefaultLimit;
  uint64_t offset = 0;
};

struct SearchArgs {
  std::optional<std::string> query;
  std::vector<std::string> tag;
  bool vault = false;
  std::optional<std::string> after;
  std::optional<std::string> before;
  uint64_t limit = kDefaultLimit;
  uint64_t offset = 0;
  SortOrder sort = SortOrder::Relevance;
};

struct ExportArgs {
  std::string uid;
  std::string out;  // a path, or "-" for standard output
  std::optional<std::string> attachment;
  bool all = false;
};

struct AddArgs {
  std::optional<std::string> text;
  std::vector<std::string> file;  // paths as typed
  std::optional<std::string> title;
  std::vector<std::string> tag;
  bool vault = false;
  std::optional<std::string> note;
};

struct TagArgs {
  std::string uid;
  std::vector<std::string> specs;  // "+a", "a", "#a" add; "-a" (after "--") removes
};

struct EditArgs {
  std::string uid;
  std::optional<std::string> title;
  std::optional<std::string> note;
  std::optional<std::string> set_tags;  // comma-separated
};

struct ImportArgs {
  std::string file;  // a path, or "-" for standard input
};

struct RmArgs {
  std::vector<std::string> uids;  // may be empty: the handler refuses that
  bool allow_delete = false;
};

struct TagRmArgs {
  std::string tag;
  bool allow_delete = false;
};

struct PurgeArgs {
  std::string uid;
  bool hard = false;
};

struct SkillArgs {
  bool install = false;
  std::optional<std::string> dir;  // as typed
};

enum class Shell : uint8_t { Bash, Elvish, Fish, Powershell, Zsh };

// Builders from the parser's values (defaults already applied by the parser).
UidArg uid_arg_from(const cli::ParsedArgs& args);
GetArgs get_args_from(const cli::ParsedArgs& args);
ListArgs list_args_from(const cli::ParsedArgs& args);
SearchArgs search_args_from(const cli::ParsedArgs& args);
ExportArgs export_args_from(const cli::ParsedArgs& args);
AddArgs add_args_from(const cli::ParsedArgs& args);
TagArgs tag_args_from(const cli::ParsedArgs& args);
EditArgs edit_args_from(const cli::ParsedArgs& args);
ImportArgs import_args_from(const cli::ParsedArgs& args);
RmArgs rm_args_from(const cli::ParsedArgs& args);
TagRmArgs tag_rm_args_from(const cli::ParsedArgs& args);
PurgeArgs purge_args_from(const cli::ParsedArgs& args);
SkillArgs skill_args_from(const cli::ParsedArgs& args);
Shell shell_from(const cli::ParsedArgs& args);

}  // namespace vandu
