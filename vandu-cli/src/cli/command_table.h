#pragma once
// The command-line definition of `vandu`: the global flags, the 19 commands
// and every argument with its help text and default. The parser, the help
// texts and the shell-completion scripts are all generated from this one
// table, so a new option is added here and nowhere else.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vandu::cli {

inline constexpr std::string_view kProgramName = "vandu";
inline constexpr std::string_view kProgramVersion = "0.1.0";
inline constexpr std::string_view kProgramAbout = "Agent-facing shim over the local Vandu vault";
inline constexpr std::string_view kProgramLongAbout =
    "Search, add, tag, promote, export and copy Vandu vault content from the terminal. Requires the Vandu "
    "desktop app installed. Deletion is locked off unless explicitly granted.";

// In help listing and dispatch order.
enum class CommandId : uint8_t {
  Status,
  Where,
  Skill,
  Search,
  Get,
  List,
  Export,
  Tags,
  Add,
  Tag,
  Edit,
  Promote,
  Unpromote,
  Copy,
  Import,
  Rm,
  TagRm,
  Purge,
  Completions,
};
// Completions is the last command.
inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(CommandId::Completions) + 1;

enum class ArgForm : uint8_t {
  Positional,      // one word
  PositionalList,  // every remaining positional word (zero or more)
  Option,          // --name VALUE or --name=VALUE, at most once
  OptionList,      // repeatable option, values kept in order
  Flag,            // --name, at most once
  Count,           // repeatable flag, occurrences counted (-vv is two)
};

enum class ValueKind : uint8_t {
  Text,
  UnsignedSize,  // decimal digits with an optional leading "+", within 64 bits
  Choice,        // one of `choices`, case-sensitive
};

struct ArgSpec {
  std::string_view id;  // field name of the argument record: "uid", "allow_delete"
  ArgForm form;
  std::string_view long_name;  // without the dashes; empty for positionals
  char short_name;             // 0 when none
  std::string_view value_name;
  bool required;
  std::string_view default_value;  // empty when none
  std::string_view help;
  ValueKind kind = ValueKind::Text;
  std::span<const std::string_view> choices = {};

  bool is_positional() const { return form == ArgForm::Positional || form == ArgForm::PositionalList; }
  bool takes_value() const { return form == ArgForm::Option || form == ArgForm::OptionList; }
  bool repeatable() const {
    return form == ArgForm::OptionList || form == ArgForm::Count || form == ArgForm::PositionalList;
  }
};

struct CommandSpec {
  CommandId id;
  std::string_view name;
  std::string_view help;
  std::span<const ArgSpec> args;
};

// Global flags, accepted before or after the command name.
std::span<const ArgSpec> global_options();
// The 19 commands in listing order (index == CommandId).
std::span<const CommandSpec> command_table();
const CommandSpec* find_command(std::string_view name);

// The value lists, shared with the completion scripts.
std::span<const std::string_view> sort_names();   // relevance, newest, oldest
std::span<const std::string_view> shell_names();  // bash, elvish, fish, powershell, zsh

// The parser's own help flag and command.
inline constexpr std::string_view kHelpCommand = "help";
inline constexpr std::string_view kHelpCommandText =
    "Print this message or the help of the given subcommand(s)";

}  // namespace vandu::cli
