/*
 * Builds the text of a completion script for bash, zsh, fish, elvish or PowerShell from the
 * command table. contexts() first flattens the table into one Context per completion situation:
 * the root before any command word, each command, and the help command. Each script generator then
 * walks that list and writes its own shell's syntax, so all five scripts offer the same words.
 * Each generated script finds the command at run time as the first word after the program name
 * that does not start with '-', and uses the word before the cursor to decide when an option's
 * value list applies.
 */
#include "cli/completions.h"

#include <vector>

#include "cli/command_table.h"

namespace vandu::cli {
namespace {

// One completion candidate: an option or a command, with its description.
struct Candidate {
  std::string word;
  std::string help;
  // Null for command words and for the hand-added --help, -h, --version and -V; the generators use
  // it to tell table options, with their value and repeat rules, from bare words.
  const ArgSpec* arg = nullptr;  // the option it stands for, when it is one
};

// The completions offered after one command word; `command` is also the key each script matches
// on, so the root's empty name must match the empty starting value of the script's command
// variable.
struct Context {
  std::string command;  // "" for the root
  std::vector<Candidate> candidates;
  // Only the command's own options go here; the global options reach `candidates` through
  // add_common but are not added to this list.
  std::vector<const ArgSpec*> value_options;    // options whose next word is a value
  // When a command has several positionals with value lists, the last one in the table is kept.
  const ArgSpec* positional_choices = nullptr;  // a positional with a value list
};

// Adds the long form and, when there is a short letter, the short form as a second candidate with
// the same help and ArgSpec, so `-q` and `--quiet` complete alike.
void add_option_candidates(const ArgSpec& arg, std::vector<Candidate>& out) {
  out.push_back({"--" + std::string(arg.long_name), std::string(arg.help), &arg});
  if (arg.short_name) out.push_back({std::string("-") + arg.short_name, std::string(arg.help), &arg});
}

// --help and -h go into every context that calls this, but --version and -V only into the root,
// matching the help output.
void add_common(std::vector<Candidate>& out, bool root) {
  for (const ArgSpec& arg : global_options()) add_option_candidates(arg, out);
  out.push_back({"--help", "Print help"});
  out.push_back({"-h", "Print help"});
  if (root) {
    out.push_back({"--version", "Print version"});
    out.push_back({"-V", "Print version"});
  }
}

// Order matters: the root context comes first (zsh_script reads it with front()), then one per
// command in table order, then the help context, whose only candidates are command names.
std::vector<Context> contexts() {
  std::vector<Context> all;
  Context root;
  for (const CommandSpec& command : command_table())
    root.candidates.push_back({std::string(command.name), std::string(command.help)});
  // The help command has no table entry, so it is added by hand to appear as a command word at the
  // root.
  root.candidates.push_back({std::string(kHelpCommand), std::string(kHelpCommandText)});
  add_common(root.candidates, true);
  all.push_back(std::move(root));
  for (const CommandSpec& command : command_table()) {
    Context context{std::string(command.name), {}, {}, nullptr};
    for (const ArgSpec& arg : command.args) {
      // A positional gets no candidate of its own; only its value list, if any, is completed.
      if (arg.is_positional()) {
        if (!arg.choices.empty()) context.positional_choices = &arg;
        continue;
      }
      add_option_candidates(arg, context.candidates);
      if (arg.takes_value()) context.value_options.push_back(&arg);
    }
    add_common(context.candidates, false);
    all.push_back(std::move(context));
  }
  Context help{std::string(kHelpCommand), {}, {}, nullptr};
  for (const CommandSpec& command : command_table())
    help.candidates.push_back({std::string(command.name), std::string(command.help)});
  all.push_back(std::move(help));
  return all;
}

// Space-joined words: "--raw" and "-q" give "--raw -q"; an empty list gives an empty string.
std::string words_of(const std::vector<Candidate>& candidates) {
  std::string words;
  for (const Candidate& c : candidates) words += (words.empty() ? "" : " ") + c.word;
  return words;
}

std::string joined(std::span<const std::string_view> names, std::string_view separator) {
  std::string text;
  for (std::string_view name : names)
    text += (text.empty() ? "" : std::string(separator)) + std::string(name);
  return text;
}

// Text inside single quotes for sh-like shells: ' becomes '\''.
std::string sh_quote(std::string_view text) {
  std::string out = "'";
  // Example: it's becomes 'it'\''s': the quote is closed, an escaped quote is added and the quote
  // is reopened.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Single quotes doubled (PowerShell, elvish).
std::string doubled_quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// fish: backslash and quote escaped inside single quotes.
std::string fish_quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// zsh _arguments/_describe descriptions: brackets and colons are syntax.
std::string zsh_escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Example: "[default: 10]" becomes "\[default\: 10\]"; a backslash is doubled so it is not
    // read as an escape.
    if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Emits one bash function, _vandu, registered for vandu, with one case branch per context; the
// root's branch is the quoted empty string '', so it matches while no command word has been typed.
std::string bash_script() {
  std::string s;
  s += "# bash completion for vandu\n";
  s += "_vandu() {\n";
  s += "    local cur prev cmd i\n";
  s += "    COMPREPLY=()\n";
  s += "    cur=\"${COMP_WORDS[COMP_CWORD]}\"\n";
  s += "    prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n";
  s += "    cmd=\"\"\n";
  s += "    for ((i = 1; i < COMP_CWORD; i++)); do\n";
  s += "        case \"${COMP_WORDS[i]}\" in\n";
  s += "            -*) ;;\n";
  s += "            *) cmd=\"${COMP_WORDS[i]}\"; break ;;\n";
  s += "        esac\n";
  s += "    done\n";
  s += "    case \"$cmd\" in\n";
  for (const Context& context : contexts()) {
    s += "        " + sh_quote(context.command) + ")\n";
    // When the previous word is a value option, the branch returns early: with a value list it
    // offers the choices, otherwise COMPREPLY stays empty and the `-o bashdefault -o default`
    // registration falls back to bash's default completions.
    if (!context.value_options.empty()) {
      s += "            case \"$prev\" in\n";
      for (const ArgSpec* option : context.value_options) {
        s += "                --" + std::string(option->long_name) + ")\n";
        if (!option->choices.empty()) {
          s += "                    COMPREPLY=($(compgen -W " + sh_quote(joined(option->choices, " ")) +
               " -- \"$cur\"))\n";
        }
        s += "                    return 0 ;;\n";
      }
      s += "            esac\n";
    }
    const std::string all_words = words_of(context.candidates);
    // A positional value list is offered for any word not starting with '-' and returns before the
    // option words are considered.
    if (context.positional_choices != nullptr) {
      s += "            if [[ \"$cur\" != -* ]]; then\n";
      s += "                COMPREPLY=($(compgen -W " +
           sh_quote(joined(context.positional_choices->choices, " ")) + " -- \"$cur\"))\n";
      s += "                return 0\n";
      s += "            fi\n";
    }
    // At the root and after `help` every word is offered at once; after a command, option words
    // are offered only when the word begins with '-'.
    if (context.command.empty() || context.command == kHelpCommand) {
      s += "            COMPREPLY=($(compgen -W " + sh_quote(all_words) + " -- \"$cur\"))\n";
    } else {
      s += "            if [[ \"$cur\" == -* ]]; then\n";
      s += "                COMPREPLY=($(compgen -W " + sh_quote(all_words) + " -- \"$cur\"))\n";
      s += "            fi\n";
    }
    s += "            ;;\n";
  }
  s += "    esac\n";
  s += "    return 0\n";
  s += "}\n";
  s += "complete -F _vandu -o bashdefault -o default vandu\n";
  return s;
}

// Builds one _arguments spec for a table option, so c.arg must not be null. Repeatable forms get a
// leading '*', value options an '=' after the name plus ':VALUE:' and a parenthesised choice list
// or _default. Example: a repeatable --tag with value name TAG and help "Add tag" gives
// *--tag=[Add tag]:TAG:_default inside quotes.
std::string zsh_option_spec(const Candidate& c) {
  const ArgSpec& arg = *c.arg;
  std::string spec = arg.repeatable() ? "'*" : "'";
  spec += c.word;
  if (arg.takes_value()) spec += "=";
  spec += "[" + zsh_escape(c.help) + "]";
  if (arg.takes_value()) {
    spec += ":" + std::string(arg.value_name) + ":";
    spec += arg.choices.empty() ? "_default" : "(" + joined(arg.choices, " ") + ")";
  }
  // The closing quote and any apostrophes inside go through sh_quote's rule.
  std::string quoted;
  // substr(1) drops the opening quote put on spec above, which is added back once, so only
  // apostrophes that came from help texts or value names get the '\'' treatment.
  for (char ch : spec.substr(1)) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return "'" + quoted + "'";
}

std::string zsh_script() {
  const std::vector<Context> all = contexts();
  const Context& root = all.front();
  std::string s = "#compdef vandu\n\n";
  s += "_vandu() {\n";
  s += "    local curcontext=\"$curcontext\" state line\n";
  s += "    local -a commands\n";
  s += "    _arguments -C \\\n";
  // The root has no own options, so this loop writes only the global options; the hand-added help
  // and version candidates have no ArgSpec and are written by the two lines below.
  for (const Candidate& c : root.candidates)
    if (c.arg != nullptr) s += "        " + zsh_option_spec(c) + " \\\n";
  s += "        '(- *)'{-h,--help}'[Print help]' \\\n";
  s += "        '(- *)'{-V,--version}'[Print version]' \\\n";
  // The first word goes to the command state and every later word to the args state, where
  // $line[1] holds the command word.
  s += "        '1: :->command' \\\n";
  s += "        '*:: :->args' && return 0\n";
  s += "    case $state in\n";
  s += "        command)\n";
  s += "            commands=(\n";
  // Only command words and the help command pass this filter: table options have an ArgSpec and
  // the hand-added flags start with '-'.
  for (const Candidate& c : root.candidates)
    if (c.arg == nullptr && !c.word.starts_with('-'))
      s += "                " + sh_quote(c.word + ":" + zsh_escape(c.help)) + "\n";
  s += "            )\n";
  s += "            _describe -t commands 'vandu command' commands\n";
  s += "            ;;\n";
  s += "        args)\n";
  s += "            case $line[1] in\n";
  for (const Context& context : all) {
    if (context.command.empty()) continue;
    s += "                " + sh_quote(context.command) + ")\n";
    s += "                    _arguments \\\n";
    for (const Candidate& c : context.candidates)
      if (c.arg != nullptr) s += "                        " + zsh_option_spec(c) + " \\\n";
    if (context.command != kHelpCommand) s += "                        '(- *)'{-h,--help}'[Print help]' \\\n";
    // The help context has no options, so only its list of command names is written; other
    // commands get their positional value list, or else default completion for every remaining
    // word.
    if (context.command == kHelpCommand) {
      s += "                        '1:command:(" + words_of(context.candidates) + ")' \\\n";
    } else if (context.positional_choices != nullptr) {
      s += "                        '1:" + std::string(context.positional_choices->value_name) + ":(" +
           joined(context.positional_choices->choices, " ") + ")' \\\n";
    } else {
      s += "                        '*::argument:_default' \\\n";
    }
    s += "                        && return 0\n";
    s += "                    ;;\n";
  }
  s += "            esac\n";
  s += "            ;;\n";
  s += "    esac\n";
  s += "}\n\n";
  // Runs _vandu directly when the file is loaded as the _vandu function itself, otherwise
  // registers it with compdef.
  s += "if [ \"$funcstack[1]\" = \"_vandu\" ]; then\n";
  s += "    _vandu \"$@\"\n";
  s += "else\n";
  s += "    compdef _vandu vandu\n";
  s += "fi\n";
  return s;
}

// Emits one `complete` line per candidate. Root lines apply only while no command word, help
// included, has been seen; each command's lines apply once its own name has been seen.
std::string fish_script() {
  std::string s = "# fish completion for vandu\n";
  std::string all_commands;
  for (const CommandSpec& command : command_table()) all_commands += std::string(command.name) + " ";
  all_commands += std::string(kHelpCommand);
  const std::string no_command = "-n " + fish_quote("not __fish_seen_subcommand_from " + all_commands);
  for (const Context& context : contexts()) {
    const std::string condition = context.command.empty()
                                      ? no_command
                                      : "-n " + fish_quote("__fish_seen_subcommand_from " + context.command);
    for (const Candidate& c : context.candidates) {
      std::string line = "complete -c vandu " + condition;
      // Command words are offered as arguments with -f so no file names are mixed in; every other
      // candidate starts with '-', so "--quiet" becomes -l quiet and "-q" becomes -s q.
      if (c.arg == nullptr && !c.word.starts_with('-')) {
        line += " -f -a " + fish_quote(c.word);
      } else if (c.word.starts_with("--")) {
        line += " -l " + c.word.substr(2);
      } else {
        line += " -s " + c.word.substr(1);
      }
      // -r marks that the option needs a value; with a value list, -f -a limits the completion to
      // those choices.
      if (c.arg != nullptr && c.arg->takes_value()) {
        line += " -r";
        if (!c.arg->choices.empty()) line += " -f -a " + fish_quote(joined(c.arg->choices, " "));
      }
      line += " -d " + fish_quote(c.help);
      s += line + "\n";
    }
    if (context.positional_choices != nullptr) {
      s += "complete -c vandu " + condition + " -f -a " +
           fish_quote(joined(context.positional_choices->choices, " ")) + "\n";
    }
  }
  return s;
}

// $words holds every word including the one being completed, so the slice 1..n-1 skips the program
// name and the current word when looking for the command. Example: for "vandu get --x <cur>", n is
// 4 and prev is $words[2], "--x".
std::string elvish_script() {
  std::string s = "# elvish completion for vandu\n";
  s += "use str\n\n";
  s += "set edit:completion:arg-completer[vandu] = {|@words|\n";
  s += "    var command = ''\n";
  s += "    var n = (count $words)\n";
  s += "    for word $words[1..(- $n 1)] {\n";
  s += "        if (not (str:has-prefix $word '-')) {\n";
  s += "            set command = $word\n";
  s += "            break\n";
  s += "        }\n";
  s += "    }\n";
  s += "    var prev = ''\n";
  s += "    if (> $n 2) { set prev = $words[(- $n 2)] }\n";
  s += "    var values = [\n";
  for (const Context& context : contexts())
    for (const ArgSpec* option : context.value_options)
      if (!option->choices.empty()) {
        // For command C and option --x the key is "C --x", matching the $command' '$prev lookup
        // below; only value options with a choice list get a key.
        s += "        &" + doubled_quote(context.command + " --" + std::string(option->long_name)) + "= [";
        for (std::string_view choice : option->choices) s += " " + doubled_quote(choice);
        s += " ]\n";
      }
  s += "    ]\n";
  s += "    if (has-key $values $command' '$prev) {\n";
  s += "        for v $values[$command' '$prev] { edit:complex-candidate $v }\n";
  s += "        return\n";
  s += "    }\n";
  s += "    var candidates = [\n";
  for (const Context& context : contexts()) {
    // The root's key is the empty string, the starting value of $command, so the root list applies
    // until a command word is typed.
    s += "        &" + doubled_quote(context.command) + "= [\n";
    for (const Candidate& c : context.candidates)
      s += "            [" + doubled_quote(c.word) + " " + doubled_quote(c.help) + "]\n";
    if (context.positional_choices != nullptr)
      for (std::string_view choice : context.positional_choices->choices)
        s += "            [" + doubled_quote(choice) + " '']\n";
    s += "        ]\n";
  }
  s += "    ]\n";
  s += "    if (has-key $candidates $command) {\n";
  s += "        for c $candidates[$command] {\n";
  // The inserted text is the word alone; the help shows only in the menu, after two spaces.
  s += "            edit:complex-candidate $c[0] &display=$c[0]'  '$c[1]\n";
  s += "        }\n";
  s += "    }\n";
  s += "}\n";
  return s;
}

// The loop walks the parsed elements after the program name up to the cursor and stops at the
// element being completed; the first non-dash word becomes the command and the last word seen
// becomes prev.
std::string powershell_script() {
  std::string s = "# PowerShell completion for vandu\n";
  s += "using namespace System.Management.Automation\n\n";
  s += "Register-ArgumentCompleter -Native -CommandName 'vandu' -ScriptBlock {\n";
  s += "    param($wordToComplete, $commandAst, $cursorPosition)\n";
  s += "    $command = ''\n";
  s += "    $prev = ''\n";
  s += "    foreach ($element in ($commandAst.CommandElements | Select-Object -Skip 1)) {\n";
  s += "        if ($element.Extent.StartOffset -ge $cursorPosition) { break }\n";
  s += "        $text = $element.ToString()\n";
  s +=
      "        if ($text -eq $wordToComplete -and $element.Extent.EndOffset -ge $cursorPosition) { break }\n";
  s += "        if ($command -eq '' -and -not $text.StartsWith('-')) { $command = $text }\n";
  s += "        $prev = $text\n";
  s += "    }\n";
  // The outer switch first tries "command prev" for value options with a choice list, as in the
  // elvish script; break ends it after a match, and default falls through to the command's word
  // list.
  s += "    $candidates = switch ($command + ' ' + $prev) {\n";
  for (const Context& context : contexts())
    for (const ArgSpec* option : context.value_options)
      if (!option->choices.empty()) {
        s += "        " + doubled_quote(context.command + " --" + std::string(option->long_name)) + " {\n";
        for (std::string_view choice : option->choices)
          s += "            [CompletionResult]::new(" + doubled_quote(choice) + ", " + doubled_quote(choice) +
               ", [CompletionResultType]::ParameterValue, " + doubled_quote(choice) + ")\n";
        s += "            break\n";
        s += "        }\n";
      }
  s += "        default {\n";
  s += "            switch ($command) {\n";
  for (const Context& context : contexts()) {
    s += "                " + doubled_quote(context.command) + " {\n";
    for (const Candidate& c : context.candidates) {
      // Dash words are typed as parameter names and the rest as values; an empty help would give
      // an empty tooltip, so the word is used instead.
      const char* type = c.word.starts_with('-') ? "ParameterName" : "ParameterValue";
      s += "                    [CompletionResult]::new(" + doubled_quote(c.word) + ", " +
           doubled_quote(c.word) + ", [CompletionResultType]::" + type + ", " +
           doubled_quote(c.help.empty() ? c.word : c.help) + ")\n";
    }
    if (context.positional_choices != nullptr)
      for (std::string_view choice : context.positional_choices->choices)
        s += "                    [CompletionResult]::new(" + doubled_quote(choice) + ", " +
             doubled_quote(choice) + ", [CompletionResultType]::ParameterValue, " + doubled_quote(choice) +
             ")\n";
    s += "                    break\n";
    s += "                }\n";
  }
  s += "            }\n";
  s += "        }\n";
  s += "    }\n";
  // The candidates above are produced unfiltered; only here are they narrowed by prefix with a
  // -like wildcard.
  s += "    $candidates | Where-Object { $_.CompletionText -like \"$wordToComplete*\" }\n";
  s += "}\n";
  return s;
}

}  // namespace

// Each Shell value maps to its generator; the return after the switch handles a value outside the
// named ones by falling back to bash.
std::string completion_script(Shell shell) {
  switch (shell) {
    case Shell::Bash:
      return bash_script();
    case Shell::Elvish:
      return elvish_script();
    case Shell::Fish:
      return fish_script();
    case Shell::Powershell:
      return powershell_script();
    case Shell::Zsh:
      return zsh_script();
  }
  return bash_script();
}

}  // namespace vandu::cli
