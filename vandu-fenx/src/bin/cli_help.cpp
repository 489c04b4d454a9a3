/*
 * Renders text from a CommandDef tree. resolve_chain walks command names down from the root,
 * usage_line builds the usage for the last command, and render_help collects Entry rows for
 * commands, arguments and options. Those rows are laid out either as an aligned one-line-per-row
 * short page or as an indented long page. Option rows come in a fixed order: the command's own
 * non-global options, then globals inherited from ancestors root-first, then its own globals, then
 * -h/--help and, when a version is set, -V/--version. The parser calls these functions for help
 * pages and usage errors.
 */
#include "bin/cli_help.h"

#include <algorithm>

namespace fenx {

namespace {

constexpr std::string_view kProgramName = "fenx";
constexpr std::string_view kIndent = "  ";
// Long-only options line up behind the "-h, " of the options that have a short form.
constexpr std::string_view kNoShortPad = "    ";
constexpr std::string_view kColumnGap = "  ";
// Body text on long pages is indented ten spaces, past the two-space indent of the row's name.
constexpr std::string_view kLongHelpIndent = "          ";

constexpr std::string_view kHelpPlain = "Print help";
constexpr std::string_view kHelpSeeMore = "Print help (see more with '--help')";
constexpr std::string_view kHelpSeeSummary = "Print help (see a summary with '-h')";
constexpr std::string_view kVersionHelp = "Print version";
constexpr std::string_view kHelpTargetsName = "[COMMAND]...";
constexpr std::string_view kHelpTargetsHelp = "Print help for the subcommand(s)";

// One row of a section: its name column, its texts and the bracketed notes
// ("[default: …]", "[possible values: …]").
struct Entry {
  std::string name;
  std::string_view help;
  std::string_view long_help;
  std::vector<std::string> notes;
};

// The separator goes only between parts, so an empty list gives an empty string.
std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

// Examples: classify's paths render as "[PATHS]..." and eval's manifest as "<MANIFEST>".
std::string positional_name(const ArgDef& arg) {
  std::string name =
      arg.required ? "<" + std::string(arg.value_name) + ">" : "[" + std::string(arg.value_name) + "]";
  if (arg.multiple) name += "...";
  return name;
}

std::string option_name(const ArgDef& arg) {
  std::string name = "--" + std::string(arg.long_name);
  if (!arg.value_name.empty()) name += " <" + std::string(arg.value_name) + ">";
  return name;
}

// The parser uses the same test of an empty long name to tell positionals from options.
bool is_positional(const ArgDef& arg) { return arg.long_name.empty(); }

// The default note comes before the choices note. --kind gets "[default: auto]" and then
// "[possible values: auto, string, image, file]".
std::vector<std::string> notes_of(const ArgDef& arg) {
  std::vector<std::string> notes;
  if (!arg.default_text.empty()) notes.push_back("[default: " + std::string(arg.default_text) + "]");
  if (!arg.choices.empty()) {
    std::vector<std::string> choices(arg.choices.begin(), arg.choices.end());
    notes.push_back("[possible values: " + join(choices, ", ") + "]");
  }
  return notes;
}

// The global options of the commands above the last one, in root-first order.
std::vector<const ArgDef*> inherited_globals(const CommandChain& chain) {
  std::vector<const ArgDef*> globals;
  // The loop bound i + 1 < size skips the last command, whose own globals render_help adds
  // separately. A one-element chain collects nothing.
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    for (const auto& arg : chain[i]->args) {
      if (arg.global) globals.push_back(&arg);
    }
  }
  return globals;
}

// Names are padded to the widest name plus the two-space gap, so all texts start in one column.
// With names 10 and 6 long, the shorter one gets 4 pad spaces before the gap. A row with no help
// and no notes prints its name with no trailing spaces.
std::string short_section(const std::vector<Entry>& entries) {
  size_t width = 0;
  for (const auto& e : entries) width = std::max(width, e.name.size());
  std::string out;
  for (const auto& e : entries) {
    std::vector<std::string> texts;
    if (!e.help.empty()) texts.emplace_back(e.help);
    texts.insert(texts.end(), e.notes.begin(), e.notes.end());
    std::string line = std::string(kIndent) + e.name;
    if (!texts.empty()) {
      line += std::string(width - e.name.size(), ' ') + std::string(kColumnGap) + join(texts, " ");
    }
    out += line + "\n";
  }
  return out;
}

std::string indent_lines(std::string_view text) {
  std::string out;
  size_t start = 0;
  // The loop runs while start <= size so that text after the last newline is still emitted. Empty
  // lines get no indent. "a\n\nb" becomes an indented "a", an empty line, and an indented "b".
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty()) out += std::string(kLongHelpIndent) + std::string(line);
    out += "\n";
    start = end + 1;
  }
  return out;
}

// Each row prints its name on its own line. long_help (or help when there is none) follows
// indented, then the notes one per line, with a blank line between text and notes. Rows are
// separated by blank lines.
std::string long_section(const std::vector<Entry>& entries) {
  std::string out;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (i > 0) out += "\n";
    out += std::string(kIndent) + e.name + "\n";
    std::string body(e.long_help.empty() ? e.help : e.long_help);
    std::string notes = join(e.notes, "\n");
    if (!body.empty() && !notes.empty()) body += "\n\n";
    body += notes;
    if (!body.empty()) out += indent_lines(body);
  }
  return out;
}

// An empty section is dropped, title included. Every other section starts after a blank line.
void append_section(std::string& page, std::string_view title, const std::vector<Entry>& entries,
                    bool long_page) {
  if (entries.empty()) return;
  page += "\n" + std::string(title) + ":\n";
  page += long_page ? long_section(entries) : short_section(entries);
}

// Every option row gets the four-space pad, because only the built-in -h and -V rows carry a short
// form.
Entry option_entry(const ArgDef& arg) {
  return Entry{std::string(kNoShortPad) + option_name(arg), arg.help, arg.long_help, notes_of(arg)};
}

}  // namespace

// Names match exactly. The chain is never empty, since it always starts with the root.
CommandChain resolve_chain(const CommandDef& root, const std::vector<std::string>& names) {
  CommandChain chain{&root};
  for (const auto& name : names) {
    const auto& subs = chain.back()->subcommands;
    auto it = std::find_if(subs.begin(), subs.end(), [&](const CommandDef& c) { return c.name == name; });
    if (it == subs.end()) break;
    chain.push_back(&*it);
  }
  return chain;
}

// A non-empty synopsis replaces everything after the command names. Otherwise "[OPTIONS]" appears
// only when a visible, non-global option exists. Positionals follow in definition order, then
// "<COMMAND>" or "[COMMAND]" according to the subcommand rule. For example, "fenx models prune"
// yields "fenx models prune [OPTIONS]".
std::string usage_line(const CommandChain& chain) {
  std::string usage(kProgramName);
  for (size_t i = 1; i < chain.size(); ++i) usage += " " + std::string(chain[i]->name);
  const CommandDef& command = *chain.back();
  if (!command.synopsis.empty()) return usage + " " + std::string(command.synopsis);
  bool has_options = std::any_of(command.args.begin(), command.args.end(),
                                 [](const ArgDef& a) { return !is_positional(a) && !a.hidden && !a.global; });
  if (has_options) usage += " [OPTIONS]";
  for (const auto& arg : command.args) {
    if (is_positional(arg)) usage += " " + positional_name(arg);
  }
  if (command.subcommand_rule == SubcommandRule::required) usage += " <COMMAND>";
  if (command.subcommand_rule == SubcommandRule::optional) usage += " [COMMAND]";
  return usage;
}

std::string display_name(const ArgDef& arg) {
  return is_positional(arg) ? positional_name(arg) : option_name(arg);
}

// Long help on hidden arguments doesn't count, matching render_help, which skips hidden arguments.
bool has_long_help(const CommandDef& command) {
  if (!command.long_about.empty()) return true;
  return std::any_of(command.args.begin(), command.args.end(),
                     [](const ArgDef& a) { return !a.hidden && !a.long_help.empty(); });
}

std::string render_help(const CommandChain& chain, bool long_page) {
  const CommandDef& command = *chain.back();
  bool has_long = has_long_help(command);
  // A long page is shown only when asked for and when the command has long texts; otherwise the
  // short page is shown.
  long_page = long_page && has_long;

  std::string page;
  std::string_view about = long_page && !command.long_about.empty() ? command.long_about : command.about;
  if (!about.empty()) page += std::string(about) + "\n\n";
  page += "Usage: " + usage_line(chain) + "\n";

  std::vector<Entry> commands;
  for (const auto& sub : command.subcommands)
    commands.push_back(Entry{std::string(sub.name), sub.about, {}, {}});
  // Subcommands are listed in definition order, then the built-in help entry, added only when at
  // least one subcommand exists.
  if (!command.subcommands.empty()) {
    commands.push_back(Entry{std::string(kHelpCommandName), kHelpCommandAbout, {}, {}});
  }
  // The command list stays one line per command on long pages too.
  append_section(page, "Commands", commands, false);

  std::vector<Entry> arguments;
  std::vector<Entry> options;
  for (const auto& arg : command.args) {
    if (arg.hidden) continue;
    if (is_positional(arg)) {
      arguments.push_back(Entry{positional_name(arg), arg.help, arg.long_help, notes_of(arg)});
    } else if (!arg.global) {
      options.push_back(option_entry(arg));
    }
  }
  for (const ArgDef* global : inherited_globals(chain)) options.push_back(option_entry(*global));
  for (const auto& arg : command.args) {
    if (arg.global && !arg.hidden) options.push_back(option_entry(arg));
  }
  // There are three cases. With no long texts the row reads plain "Print help". On a long page it
  // points to -h. On a short page of a command that has long texts it points to --help.
  std::string_view help_text = !has_long ? kHelpPlain : long_page ? kHelpSeeSummary : kHelpSeeMore;
  options.push_back(Entry{"-h, --help", help_text, {}, {}});
  if (!command.version.empty()) options.push_back(Entry{"-V, --version", kVersionHelp, {}, {}});

  append_section(page, "Arguments", arguments, long_page);
  append_section(page, "Options", options, long_page);
  return page;
}

// This is the page of "help help". For a root-only chain its usage reads "fenx help [COMMAND]...".
std::string render_help_subcommand_page(const CommandChain& chain) {
  std::string prefix(kProgramName);
  for (size_t i = 1; i < chain.size(); ++i) prefix += " " + std::string(chain[i]->name);
  std::string page = std::string(kHelpCommandAbout) + "\n\n";
  page +=
      "Usage: " + prefix + " " + std::string(kHelpCommandName) + " " + std::string(kHelpTargetsName) + "\n";
  append_section(page, "Arguments", {Entry{std::string(kHelpTargetsName), kHelpTargetsHelp, {}, {}}}, false);
  return page;
}

// A tip, when given, sits between the error line and the usage. Each block is separated by a blank
// line.
std::string render_usage_error(const CommandChain& chain, std::string_view message, std::string_view tip) {
  std::string report = "error: " + std::string(message) + "\n";
  if (!tip.empty()) report += "\n" + std::string(tip) + "\n";
  report += "\nUsage: " + usage_line(chain) + "\n";
  report += "\nFor more information, try '--help'.\n";
  return report;
}

}  // namespace fenx
