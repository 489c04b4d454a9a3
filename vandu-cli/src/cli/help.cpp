/*
 * Builds the help and usage texts from the command table in the parser's layout. Each section is a
 * list of two-column rows handed to render_rows, which aligns the second column within that
 * section; option_display and positional_display make the left cells, and arg_help makes the right
 * ones with default and value-list notes appended.
 */
#include "cli/help.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vandu::cli {
namespace {

constexpr std::size_t kHelpIndent = 2;
constexpr std::size_t kHelpGap = 2;

using Row = std::pair<std::string, std::string>;

// Every status the program can end with, as help lists them.
const std::vector<Row> kExitStatusRows = {
    {"0", "success"},
    {"1", "a file, folder, database or clipboard failure (the message names the file), or no memory left"},
    {"2", "a bad command line or argument value"},
    {"3", "the Vandu app is not installed (no vault database)"},
    {"4", "no such vandu or attachment"},
    {"6", "refused by the deletion guardrail (no grant, no confirmation, purge without --hard)"},
};

std::string option_display(const ArgSpec& arg) {
  // Options without a short letter get four spaces in place of "-x, " so long names line up: "-q,
  // --quiet" and "    --raw".
  std::string text = arg.short_name ? std::string("-") + arg.short_name + ", " : std::string("    ");
  text += "--";
  text += arg.long_name;
  if (arg.takes_value()) text += " <" + std::string(arg.value_name) + ">";
  if (arg.form == ArgForm::Count) text += "...";
  return text;
}

std::string positional_display(const ArgSpec& arg) {
  const std::string name(arg.value_name);
  if (arg.form == ArgForm::PositionalList) return "[" + name + "]...";
  return arg.required ? "<" + name + ">" : "[" + name + "]";
}

std::string arg_help(const ArgSpec& arg) {
  std::string text(arg.help);
  // Notes are separated by one space, with no leading space when the help is empty; help "Max"
  // with default 10 gives "Max [default: 10]".
  const auto append = [&](const std::string& note) { text += text.empty() ? note : " " + note; };
  if (!arg.default_value.empty()) append("[default: " + std::string(arg.default_value) + "]");
  if (!arg.choices.empty()) {
    std::string names;
    for (std::string_view choice : arg.choices) names += (names.empty() ? "" : ", ") + std::string(choice);
    append("[possible values: " + names + "]");
  }
  return text;
}

// The second column starts kHelpGap spaces after the widest left cell: "-h, --help" (10) beside
// "-V, --version" (13) gets 13 - 10 + 2 = 5 spaces. Rows with empty text get no padding.
std::string render_rows(const std::string& heading, const std::vector<Row>& rows) {
  std::size_t width = 0;
  for (const Row& row : rows) width = std::max(width, row.first.size());
  std::string text = heading + ":\n";
  for (const Row& row : rows) {
    std::string line = std::string(kHelpIndent, ' ') + row.first;
    if (!row.second.empty()) line += std::string(width - row.first.size() + kHelpGap, ' ') + row.second;
    text += line + "\n";
  }
  return text;
}

// Own options come first, then the global flags, then -h, with -V only at the root; only the short
// root help adds the pointer to --help.
std::vector<Row> option_rows(std::span<const ArgSpec> own, bool root, bool long_help) {
  std::vector<Row> rows;
  for (const ArgSpec& arg : own)
    if (!arg.is_positional()) rows.emplace_back(option_display(arg), arg_help(arg));
  for (const ArgSpec& arg : global_options()) rows.emplace_back(option_display(arg), arg_help(arg));
  rows.emplace_back("-h, --help", long_help || !root ? "Print help" : "Print help (see more with '--help')");
  if (root) rows.emplace_back("-V, --version", "Print version");
  return rows;
}

}  // namespace

std::string arg_display(const ArgSpec& arg) {
  if (arg.is_positional()) return positional_display(arg);
  std::string text = option_display(arg);
  // Drops the four-space pad that option_display adds when there is no short letter, so "
  // --raw" becomes "--raw".
  return arg.short_name ? text : text.substr(4);
}

std::string usage_line(const CommandSpec* command) {
  std::string line(kProgramName);
  if (command == nullptr) return line + " [OPTIONS] <COMMAND>";
  line += " " + std::string(command->name) + " [OPTIONS]";
  for (const ArgSpec& arg : command->args)
    if (arg.is_positional()) line += " " + positional_display(arg);
  return line;
}

std::string root_help(bool long_form) {
  std::string text(long_form ? kProgramLongAbout : kProgramAbout);
  text += "\n\nUsage: " + usage_line(nullptr) + "\n\n";
  std::vector<Row> commands;
  for (const CommandSpec& command : command_table()) commands.emplace_back(command.name, command.help);
  commands.emplace_back(kHelpCommand, kHelpCommandText);
  text += render_rows("Commands", commands) + "\n";
  // The root has no own options, so only the global flags and the help and version rows are
  // listed.
  text += render_rows("Options", option_rows({}, true, long_form)) + "\n";
  text += render_rows("Exit status", kExitStatusRows);
  return text;
}

std::string command_help(const CommandSpec& command) {
  std::string text(command.help);
  // A command without help text starts directly with the usage line.
  if (!text.empty()) text += "\n\n";
  text += "Usage: " + usage_line(&command) + "\n\n";
  std::vector<Row> positionals;
  for (const ArgSpec& arg : command.args)
    if (arg.is_positional()) positionals.emplace_back(positional_display(arg), arg_help(arg));
  // Commands without positionals get no Arguments section.
  if (!positionals.empty()) text += render_rows("Arguments", positionals) + "\n";
  text += render_rows("Options", option_rows(command.args, false, true));
  return text;
}

std::string usage_error(const std::string& message, const CommandSpec* command) {
  return "error: " + message + "\n\nUsage: " + usage_line(command) +
         "\n\nFor more information, try '--help'.\n";
}

}  // namespace vandu::cli
