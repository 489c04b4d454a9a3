/*
 * Turns the words after the program name into one of two results: the global flags, the chosen
 * command and its argument values, or an early exit carrying help, version or a usage error. A
 * Parser walks the words once by index. step sorts each word into "--", a long option, a short
 * cluster or a positional. Each handler either records into globals_ or args_, or sets exit_,
 * which ends the walk. After the walk, run requires a command and its required arguments, then
 * fills table defaults. requested_globals and parse_unsigned_size are standalone helpers.
 */
#include "cli/parser.h"

#include <algorithm>
#include <limits>

#include "cli/help.h"
#include "util/terminal_text.h"

namespace vandu::cli {
namespace {

// Every usage error leaves with this status and goes to standard error; help and version leave
// with 0 and go to standard output.
constexpr int kUsageStatus = 2;
// The ceiling for counting repeated -v; take_global stops incrementing here, so a 300-letter
// cluster of v stays at 255 instead of wrapping back to 0.
constexpr uint8_t kMaxVerbose = std::numeric_limits<uint8_t>::max();

// A usage error's message is made twice: with the words the user typed as
// they stand, for the JSON error (whose escaping is its reader's), and with
// each of them made visible, for the text a person's terminal shows, where
// an escape sequence or a line feed typed into an argument must not act.
using Quote = std::string (*)(std::string_view);
// Wraps the words exactly as typed; used for the JSON message and for messages that hold nothing
// the user typed.
std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }
std::string quoted_visibly(std::string_view text) { return "'" + terminal_safe(text) + "'"; }

// Joins names with ", ", for example {"a", "b"} gives "a, b"; an empty span gives "".
std::string joined_names(std::span<const std::string_view> names) {
  std::string text;
  for (std::string_view name : names) text += (text.empty() ? "" : ", ") + std::string(name);
  return text;
}

// Collects one run's state; each step either succeeds or sets `exit`.
class Parser {
 public:
  // Keeps only a reference to `words`, so the vector must outlive the Parser; parse_command_line
  // keeps it alive by running within one expression.
  explicit Parser(const std::vector<std::string>& words) : words_(words) {}

  ParseOutcome run() {
    // With no words at all, the root help goes to standard error with the usage status, rather
    // than an error message.
    if (words_.empty()) return ParseExit{kUsageStatus, false, root_help(false)};
    // The loop ends as soon as any handler sets exit_. long_option may advance index_ itself to
    // consume a value, and this ++ then moves past that value.
    for (index_ = 0; index_ < words_.size() && !exit_; ++index_) step(words_[index_]);
    if (exit_) return *exit_;
    // Only a finished walk reaches here; a word naming a command would have set command_.
    if (command_ == nullptr) {
      return fail(quoted(kProgramName) + " requires a subcommand but one was not provided\n  [subcommands: " +
                  subcommand_names() + "]");
    }
    // Required arguments are checked before defaults are filled, so a default never stands in for
    // a missing required argument.
    if (auto missing = missing_required(); !missing.empty()) {
      return fail("the following required arguments were not provided:\n" + missing);
    }
    fill_defaults();
    return ParsedCli{globals_, command_->id, std::move(args_)};
  }

 private:
  void step(const std::string& word) {
    // Once "--" has been seen, every later word, including a second "--", is positional.
    if (!after_double_dash_ && word == "--") {
      after_double_dash_ = true;
    } else if (!after_double_dash_ && word.size() > 2 && word.starts_with("--")) {
      long_option(word);
    } else if (!after_double_dash_ && word.size() > 1 && word[0] == '-') {
      short_flags(word);
    } else {
      positional(word);
    }
  }

  void long_option(const std::string& word) {
    const std::size_t equals = word.find('=');
    // For "--limit=10", equals is 7, so name is substr(2, 5), "limit", and attached is "10".
    // "--limit=" gives an attached empty value, not a missing one.
    const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    std::optional<std::string> attached;
    if (equals != std::string::npos) attached = word.substr(equals + 1);

    // "--help=x" is not help; it falls through to the table lookup like any other name.
    if (name == "help" && !attached) return help(true);
    // --version acts only before a command is chosen; after one, it is looked up as an ordinary
    // option.
    if (name == "version" && !attached && command_ == nullptr) return version();
    // Globals are searched first, so they work before or after the command name.
    const ArgSpec* spec = find_long(name);
    if (spec == nullptr)
      return set_fail([&](Quote q) { return "unexpected argument " + q(word) + " found"; });
    if (!spec->takes_value()) {
      if (attached) {
        return set_fail([&](Quote q) {
          return "unexpected value " + q(*attached) + " for " + q("--" + name) +
                 " found; no more were expected";
        });
      }
      return take_flag(*spec);
    }
    if (!attached) {
      // The next word is a value only if it does not look like an option, so "--title -x" fails;
      // such a value must be attached with "=".
      const bool next_is_value = index_ + 1 < words_.size() && !looks_like_option(words_[index_ + 1]);
      if (!next_is_value) {
        return set_fail([&](Quote q) {
          return "a value is required for " + q(arg_display(*spec)) + " but none was supplied";
        });
      }
      // The pre-increment consumes the value word, and run's ++ then steps past it.
      attached = words_[++index_];
    }
    take_value(*spec, std::move(*attached));
  }

  void short_flags(const std::string& word) {
    // Each letter is handled in turn, so "-vv" counts verbose twice. The loop stops once a letter
    // sets exit_.
    for (std::size_t i = 1; i < word.size() && !exit_; ++i) {
      const char letter = word[i];
      // -h anywhere in a cluster gives help, even after earlier letters were applied. It asks for
      // the short form of the root help.
      if (letter == 'h') return help(false);
      if (letter == 'V' && command_ == nullptr) return version();
      // Only global options are searched for short letters, so command options can only be reached
      // by their long names.
      const ArgSpec* spec = find_short(letter);
      if (spec == nullptr) {
        // The message quotes the whole cluster, not just the letter that failed.
        return set_fail([&](Quote q) {
          return "unexpected argument " + q(word) + " found\n\n  tip: to pass " + q(word) +
                 " as a value, use " + q("-- " + word);
        });
      }
      take_flag(*spec);
    }
  }

  void positional(const std::string& word) {
    // Before a command is chosen, the first positional word names it.
    if (command_ == nullptr) return choose_command(word);
    const ArgSpec* slot = next_positional();
    if (slot == nullptr)
      return set_fail([&](Quote q) { return "unexpected argument " + q(word) + " found"; });
    // Only a single Positional slot moves the index on; a PositionalList keeps taking every later
    // word.
    if (slot->form == ArgForm::Positional) ++positional_index_;
    take_value(*slot, word);
  }

  void choose_command(const std::string& word) {
    // The help command is matched before the table, so it needs no table entry.
    if (word == kHelpCommand) return help_command();
    command_ = find_command(word);
    if (command_ == nullptr) set_fail([&](Quote q) { return "unrecognized subcommand " + q(word); });
  }

  // `help` alone prints the root help; `help <command>` that command's help.
  void help_command() {
    // Skips option-like words and takes the first other word as the target; any words after it are
    // ignored. Setting exit_ also ends run's loop.
    for (std::size_t i = index_ + 1; i < words_.size(); ++i) {
      if (looks_like_option(words_[i])) continue;
      const CommandSpec* target = find_command(words_[i]);
      if (target == nullptr)
        return set_fail([&](Quote q) { return "unrecognized subcommand " + q(words_[i]); });
      exit_ = ParseExit{0, true, command_help(*target)};
      return;
    }
    // A bare `help` gives the long form of the root help.
    exit_ = ParseExit{0, true, root_help(true)};
  }

  void help(bool long_form) {
    // Once a command is chosen, -h and --help both give that command's help; long_form only
    // affects the root help.
    exit_ = ParseExit{0, true, command_ ? command_help(*command_) : root_help(long_form)};
  }

  void version() {
    // An exit with version set and an empty message, sent to standard output with status 0.
    exit_ =
        ParseExit{0, true, std::string(kProgramName) + " " + std::string(kProgramVersion) + "\n", "", true};
  }

  void take_flag(const ArgSpec& spec) {
    // Global flags go to globals_, not args_, so they never appear among the command's values.
    if (is_global(spec)) return take_global(spec);
    // A second use of the same command flag is a usage error.
    if (args_.has(spec.id)) return set_fail(repeated(spec));
    args_.set_flag(spec.id);
  }

  void take_global(const ArgSpec& spec) {
    if (spec.form == ArgForm::Count) {
      // Counting flags may repeat; each use adds one up to the ceiling.
      if (globals_.verbose < kMaxVerbose) ++globals_.verbose;
      return;
    }
    // Maps global spec ids to their GlobalArgs fields for the loop below.
    const std::pair<std::string_view, bool*> fields[] = {
        {"json", &globals_.json},       {"ndjson", &globals_.ndjson}, {"quiet", &globals_.quiet},
        {"dry_run", &globals_.dry_run}, {"yes", &globals_.yes},
    };
    for (const auto& [id, field] : fields) {
      if (id != spec.id) continue;
      // Unlike -v, a repeated boolean global such as --json twice is a usage error.
      if (*field) return set_fail(repeated(spec));
      *field = true;
    }
  }

  void take_value(const ArgSpec& spec, std::string value) {
    // A repeatable argument gathers its values in the order typed; any other argument may be given
    // once.
    if (!spec.repeatable() && args_.has(spec.id)) return set_fail(repeated(spec));
    // The number is only checked here; it is stored as text and parsed again by ParsedArgs::size.
    if (spec.kind == ValueKind::UnsignedSize && !parse_unsigned_size(value)) {
      return set_fail([&](Quote q) {
        return "invalid value " + q(value) + " for " + q(arg_display(spec)) +
               ": expected an unsigned decimal number";
      });
    }
    // Choices must match exactly, case included.
    if (spec.kind == ValueKind::Choice &&
        std::find(spec.choices.begin(), spec.choices.end(), value) == spec.choices.end()) {
      return set_fail([&](Quote q) {
        return "invalid value " + q(value) + " for " + q(arg_display(spec)) +
               "\n  [possible values: " + joined_names(spec.choices) + "]";
      });
    }
    args_.add_value(spec.id, std::move(value));
  }

  // positional_index_ counts the single positionals already filled. With slots [A, B, list L],
  // index 0 gives A, 1 gives B, and 2 reaches L with seen at 2, so L takes that word and every
  // later one.
  const ArgSpec* next_positional() const {
    std::size_t seen = 0;
    for (const ArgSpec& arg : command_->args) {
      if (!arg.is_positional()) continue;
      // seen counts the single positionals before the list; the list is returned once they are all
      // filled.
      if (arg.form == ArgForm::PositionalList) return seen >= positional_index_ ? &arg : nullptr;
      if (seen++ == positional_index_) return &arg;
    }
    return nullptr;
  }

  // Positional specs are left out, so their names cannot be typed as options.
  const ArgSpec* find_long(std::string_view name) const {
    for (const ArgSpec& arg : global_options())
      if (arg.long_name == name) return &arg;
    if (command_ != nullptr)
      for (const ArgSpec& arg : command_->args)
        if (!arg.is_positional() && arg.long_name == name) return &arg;
    return nullptr;
  }

  const ArgSpec* find_short(char letter) const {
    for (const ArgSpec& arg : global_options())
      if (arg.short_name == letter) return &arg;
    return nullptr;
  }

  // Compares addresses against the span from global_options(). It relies on find_long and
  // find_short returning pointers into that same span, not copies.
  static bool is_global(const ArgSpec& spec) {
    const auto globals = global_options();
    return &spec >= globals.data() && &spec < globals.data() + globals.size();
  }

  // A lone "-" is not an option, but a negative number such as "-5" is.
  static bool looks_like_option(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

  static std::string repeated(const ArgSpec& spec) {
    return "the argument " + quoted(arg_display(spec)) + " cannot be used multiple times";
  }

  static std::string subcommand_names() {
    std::string names;
    // Lists every table command, then the help command last.
    for (const CommandSpec& command : command_table()) names += std::string(command.name) + ", ";
    return names + std::string(kHelpCommand);
  }

  std::string missing_required() const {
    std::string lines;
    for (const ArgSpec& arg : command_->args)
      if (arg.required && !args_.has(arg.id)) lines += "  " + arg_display(arg) + "\n";
    // Drops the last line's newline so the message ends without one.
    if (!lines.empty()) lines.pop_back();
    return lines;
  }

  void fill_defaults() {
    // An empty default_value means the argument has no default.
    for (const ArgSpec& arg : command_->args)
      if (!arg.default_value.empty() && !args_.has(arg.id))
        args_.add_value(arg.id, std::string(arg.default_value));
  }

  // A message that holds nothing the user typed.
  ParseExit fail(const std::string& message) const {
    // Nothing typed is inside, so the same text serves both the printed error and the message
    // field.
    return ParseExit{kUsageStatus, false, usage_error(message, command_), message};
  }
  void set_fail(const std::string& message) { exit_ = fail(message); }
  // A message made by `message(quote)`, which quotes what the user typed with `quote`.
  template <class Message>
  void set_fail(Message message) {
    // message is built twice: terminal-safe quoting for the printed text, plain quoting for the
    // message field.
    exit_ = ParseExit{kUsageStatus, false, usage_error(message(quoted_visibly), command_), message(quoted)};
  }

  const std::vector<std::string>& words_;
  // A member, not a loop local, so long_option can consume a value word by advancing it.
  std::size_t index_ = 0;
  bool after_double_dash_ = false;
  const CommandSpec* command_ = nullptr;
  std::size_t positional_index_ = 0;
  GlobalArgs globals_;
  ParsedArgs args_;
  // Once set, the walk stops and run returns it unchanged.
  std::optional<ParseExit> exit_;
};

}  // namespace

// "" both when the argument is absent and when it is a flag with no value.
std::string ParsedArgs::text(std::string_view id) const { return optional_text(id).value_or(std::string()); }

std::optional<std::string> ParsedArgs::optional_text(std::string_view id) const {
  const auto it = values_.find(id);
  // A flag is stored as a key with an empty vector, so it reads as no text.
  if (it == values_.end() || it->second.empty()) return std::nullopt;
  return it->second.front();
}

std::vector<std::string> ParsedArgs::list(std::string_view id) const {
  const auto it = values_.find(id);
  // Returns a copy; an absent id gives an empty list.
  return it == values_.end() ? std::vector<std::string>() : it->second;
}

// Presence alone counts, so an argument given a value also reads as true.
bool ParsedArgs::flag(std::string_view id) const { return has(id); }

uint64_t ParsedArgs::size(std::string_view id) const {
  const auto value = optional_text(id);
  // Absent, or text that does not parse as a size, gives 0.
  return value ? parse_unsigned_size(*value).value_or(0) : 0;
}

void ParsedArgs::add_value(std::string_view id, std::string value) {
  values_[std::string(id)].push_back(std::move(value));
}

// operator[] creates an empty vector, which marks the id as present without a value; repeating it
// adds nothing.
void ParsedArgs::set_flag(std::string_view id) { values_[std::string(id)]; }

// The std::less<> comparator lets find take a string_view without building a std::string.
bool ParsedArgs::has(std::string_view id) const { return values_.find(id) != values_.end(); }

ParseOutcome parse_command_line(const std::vector<std::string>& words) { return Parser(words).run(); }

// Looks at each word on its own, with no option or value pairing, to recover only --json, --ndjson
// and quiet.
GlobalArgs requested_globals(const std::vector<std::string>& words) {
  GlobalArgs globals;
  const std::pair<std::string_view, bool*> flags[] = {
      {"--json", &globals.json}, {"--ndjson", &globals.ndjson}, {"--quiet", &globals.quiet}};
  for (const std::string& word : words) {
    // Words after a lone "--" are values, so the scan stops there.
    if (word == "--") break;
    for (const auto& [name, field] : flags)
      if (word == name) *field = true;
    // A cluster of short global flags, such as -vq.
    if (word.size() > 1 && word[0] == '-' && word[1] != '-' && word.find('q') != std::string::npos) {
      const bool all_global = std::all_of(word.begin() + 1, word.end(), [](char letter) {
        const auto globals_list = global_options();
        return std::any_of(globals_list.begin(), globals_list.end(),
                           [letter](const ArgSpec& arg) { return arg.short_name == letter; });
      });
      if (all_global) globals.quiet = true;
    }
  }
  return globals;
}

std::optional<uint64_t> parse_unsigned_size(std::string_view text) {
  // Removes at most one leading '+'; "+" alone then becomes empty and is rejected.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  for (char c : text) {
    // Any other character, including '-', a space or a second '+', rejects the whole text.
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // value*10+digit fits exactly when value <= (kMax-digit)/10. For the text
    // 18446744073709551616, value before the last digit is 1844674407370955161; (kMax-6)/10 is
    // 1844674407370955160, so it is rejected, while a final 5 gives 1844674407370955161 and
    // passes.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace vandu::cli
