#pragma once
// The shape of a command-line definition: commands, their subcommands and
// arguments, with everything the parser checks and the help pages show.
// The definition is plain data; the parser and the help renderer read it.
#include <string_view>
#include <vector>

namespace fenx {

enum class ValueType {
  flag,    // no value; false unless given
  text,    // valid UTF-8, also empty
  path,    // any bytes
  f32,     // see parse_f32
  u32,     // see parse_u32
  count,   // see parse_count
  speed,   // see parse_speed
  choice,  // one of `choices`, exact letter case
};

struct ArgDef {
  std::string_view id;          // the field name the parse result is read under
  std::string_view long_name;   // without the dashes; empty for a positional
  std::string_view value_name;  // shown in angle brackets; empty for a flag
  ValueType type = ValueType::flag;
  std::string_view default_text;  // parsed like a given value when absent
  std::vector<std::string_view> choices;
  std::string_view help;
  std::string_view long_help;  // paragraphs split by blank lines; empty: same as help
  bool hidden = false;
  std::vector<std::string_view> hidden_aliases;
  bool global = false;    // accepted by every command below this one
  bool required = false;  // positionals only
  bool multiple = false;  // positionals only: zero or more values, in order
};

enum class SubcommandRule { none, required, optional };

struct CommandDef {
  std::string_view name;
  std::string_view version;  // root only: answers -V/--version
  std::string_view about;
  std::string_view long_about;  // empty: same as about
  std::string_view synopsis;    // usage after the program name; empty: derived
  std::vector<ArgDef> args;
  std::vector<CommandDef> subcommands;
  SubcommandRule subcommand_rule = SubcommandRule::none;
};

}  // namespace fenx
