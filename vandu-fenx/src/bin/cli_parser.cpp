/*
 * Turns the argument list into ArgMatches or a ParseExit in one left-to-right pass of a Parser
 * over a CommandDef tree. Each argument is classed as the "--" escape, a long option, a short
 * option or a plain word. A word either enters a subcommand, which pushes it onto chain_ and
 * resets per-level state, or fills the next positional. Values are checked by type and stored
 * under the argument id. At the end, the last command's required subcommand and positionals are
 * checked and defaults of every command in the chain are filled. Help, version output and errors
 * end the pass at once.
 */
#include "bin/cli_parser.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "bin/cli_help.h"
#include "bin/cli_values.h"
#include "bin/similar_name.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

constexpr std::string_view kInvalidUtf8 = "invalid UTF-8 was detected in one or more arguments";
constexpr std::string_view kEscape = "--";
constexpr std::string_view kHelpLong = "help";
constexpr std::string_view kHelpShort = "-h";
constexpr std::string_view kVersionLong = "version";
constexpr std::string_view kVersionShort = "-V";

// Messages quote what the user typed; bytes that are not UTF-8 show as U+FFFD.
std::string printable(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  constexpr size_t kMaxSequence = 4;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t len = 0;
    // The scan takes the shortest prefix of up to four bytes that is valid UTF-8. When none is,
    // exactly one byte is replaced and the scan moves on, so each undecodable byte becomes one
    // U+FFFD.
    for (size_t n = 1; n <= kMaxSequence && i + n <= text.size() && len == 0; ++n) {
      if (is_valid_utf8(text.substr(i, n))) len = n;
    }
    if (len == 0) {
      out += kReplacement;
      len = 1;
    } else {
      out += text.substr(i, len);
    }
    i += len;
  }
  return out;
}

// A lone "-" is not treated as an option, so it reaches parse_word as a plain word or is taken as
// an option's value.
bool looks_like_option(std::string_view arg) { return arg.size() > 1 && arg.front() == '-'; }

class Parser {
 public:
  // The Parser keeps a reference to args, so the vector must outlive it. seen_ holds views of
  // ArgDef ids, so the definition must outlive the parse too.
  Parser(const CommandDef& root, const std::vector<std::string>& args) : args_(args), chain_{&root} {}

  std::variant<ArgMatches, ParseExit> parse() {
    while (next_ < args_.size()) {
      std::string_view arg = args_[next_++];
      // args_at_level_ counts the arguments this loop reads at the current level, the escape
      // included but not values taken by parse_long. finish uses it to tell a bare command from
      // one that was given other arguments.
      ++args_at_level_;
      std::optional<ParseExit> exit;
      // After the first "--", every argument goes to parse_word as a plain word, even "--help".
      if (!escaped_ && arg == kEscape) {
        escaped_ = true;
      } else if (!escaped_ && arg.starts_with(kEscape)) {
        exit = parse_long(arg.substr(kEscape.size()));
      } else if (!escaped_ && looks_like_option(arg)) {
        exit = parse_short(arg);
      } else {
        exit = parse_word(arg);
      }
      if (exit) return std::move(*exit);
    }
    if (auto exit = finish()) return std::move(*exit);
    return std::move(matches_);
  }

 private:
  const CommandDef& current() const { return *chain_.back(); }
  bool has_positionals() const {
    return std::any_of(current().args.begin(), current().args.end(),
                       [](const ArgDef& a) { return a.long_name.empty(); });
  }

  ParseExit usage_error(std::string_view message, std::string_view tip = {}) const {
    // The flag set to true marks the exit as an error; help and version pages set it to false with
    // status 0.
    return ParseExit{kUsageErrorStatus, true, render_usage_error(chain_, message, tip)};
  }

  static ParseExit help_page(const CommandChain& chain, bool long_page) {
    return ParseExit{0, false, render_help(chain, long_page)};
  }

  // The options this command accepts: its own and the global ones above it.
  std::vector<const ArgDef*> known_options() const {
    std::vector<const ArgDef*> known;
    for (size_t i = 0; i < chain_.size(); ++i) {
      for (const auto& arg : chain_[i]->args) {
        // Globals anywhere in the chain are accepted. Non-global options of ancestors are not
        // accepted once a subcommand has been entered.
        bool own = i + 1 == chain_.size();
        if (!arg.long_name.empty() && (own || arg.global)) known.push_back(&arg);
      }
    }
    return known;
  }

  // The first match in known_options order wins: ancestor globals come before the current
  // command's own options.
  const ArgDef* find_option(std::string_view name) const {
    for (const ArgDef* arg : known_options()) {
      if (arg->long_name == name) return arg;
      for (auto alias : arg->hidden_aliases) {
        if (alias == name) return arg;
      }
    }
    return nullptr;
  }

  // Hidden options and aliases are never suggested, but help and version are. Without a close
  // match the fallback is the "-- " escape tip, which is empty when the command has no
  // positionals.
  std::string unknown_option_tip(std::string_view typed) const {
    std::vector<std::string_view> names;
    for (const ArgDef* arg : known_options()) {
      if (!arg->hidden) names.push_back(arg->long_name);
    }
    names.push_back(kHelpLong);
    if (!current().version.empty()) names.push_back(kVersionLong);
    if (auto similar = most_similar_name(typed, names)) {
      return "tip: a similar argument exists: '--" + std::string(*similar) + "'";
    }
    return escape_tip("--" + std::string(typed));
  }

  std::string escape_tip(const std::string& arg) const {
    if (!has_positionals()) return {};
    return "tip: to pass '" + printable(arg) + "' as a value, use '-- " + printable(arg) + "'";
  }

  std::optional<ParseExit> parse_long(std::string_view body) {
    size_t equals = body.find('=');
    std::string_view name = body.substr(0, equals);
    std::optional<std::string_view> inline_value;
    // "--name=" yields an empty inline value, not a missing one. "--help=x" is not the help flag,
    // so it falls through to option lookup.
    if (equals != std::string_view::npos) inline_value = body.substr(equals + 1);

    if (name == kHelpLong && !inline_value) return help_page(chain_, true);
    if (name == kVersionLong && !inline_value && !current().version.empty()) return version_page();
    const ArgDef* arg = find_option(name);
    if (!arg) {
      return usage_error("unexpected argument '--" + printable(name) + "' found", unknown_option_tip(name));
    }
    // Repeats of one id within a level are errors. Because seen_ is cleared on entering a
    // subcommand, a global option may be given again below.
    if (!seen_.insert(arg->id).second) {
      return usage_error("the argument '" + display_name(*arg) + "' cannot be used multiple times");
    }
    if (arg->type == ValueType::flag) {
      if (inline_value) {
        return usage_error("unexpected value '" + printable(*inline_value) + "' for '" + display_name(*arg) +
                           "' found; no more were expected");
      }
      store(*arg, true);
      return std::nullopt;
    }
    std::string_view value;
    if (inline_value) {
      value = *inline_value;
    } else if (next_ < args_.size() && !looks_like_option(args_[next_])) {
      value = args_[next_++];
    } else {
      std::string tip;
      if (next_ < args_.size()) {
        std::string given = printable(args_[next_]);
        tip = "tip: to pass '" + given + "' as the value, use '--" + std::string(arg->long_name) + "=" +
              given + "'";
      }
      return usage_error("a value is required for '" + display_name(*arg) + "' but none was supplied", tip);
    }
    return check_and_store(*arg, value);
  }

  ParseExit version_page() const {
    return ParseExit{0, false, std::string(current().name) + " " + std::string(current().version) + "\n"};
  }

  // No ArgDef has a short form. Only -h, and -V where the current command has a version, are
  // accepted; every other dash word is an error, bundles such as "-hV" included.
  std::optional<ParseExit> parse_short(std::string_view arg) {
    if (arg == kHelpShort) return help_page(chain_, false);
    if (arg == kVersionShort && !current().version.empty()) return version_page();
    return usage_error("unexpected argument '" + printable(arg) + "' found", escape_tip(std::string(arg)));
  }

  std::optional<ParseExit> parse_word(std::string_view word) {
    // When the command takes subcommands, every unescaped word is taken as a subcommand name.
    // After "--", words go to positionals instead.
    if (current().subcommand_rule != SubcommandRule::none && !escaped_) return enter_subcommand(word);
    for (const auto& arg : current().args) {
      if (!arg.long_name.empty()) continue;
      // Positionals fill in definition order: a single one takes one word, while a multiple one
      // takes every later word.
      if (arg.multiple || !seen_.count(arg.id)) {
        seen_.insert(arg.id);
        return check_and_store(arg, word);
      }
    }
    return usage_error("unexpected argument '" + printable(word) + "' found");
  }

  std::optional<ParseExit> unknown_subcommand(const CommandChain& chain, std::string_view word) const {
    std::vector<std::string_view> names;
    for (const auto& sub : chain.back()->subcommands) names.push_back(sub.name);
    names.push_back(kHelpCommandName);
    std::string tip;
    if (auto similar = most_similar_name(word, names)) {
      tip = "tip: a similar subcommand exists: '" + std::string(*similar) + "'";
    }
    return ParseExit{kUsageErrorStatus, true,
                     render_usage_error(chain, "unrecognized subcommand '" + printable(word) + "'", tip)};
  }

  static const CommandDef* find_subcommand(const CommandDef& parent, std::string_view word) {
    for (const auto& sub : parent.subcommands) {
      if (sub.name == word) return &sub;
    }
    return nullptr;
  }

  std::optional<ParseExit> enter_subcommand(std::string_view word) {
    if (word == kHelpCommandName) return help_subcommand();
    const CommandDef* sub = find_subcommand(current(), word);
    if (!sub) return unknown_subcommand(chain_, word);
    chain_.push_back(sub);
    matches_.command_path.emplace_back(sub->name);
    // seen_ and the level count restart at the new command. matches_ keeps values from above, so
    // globals given earlier survive unless given again.
    seen_.clear();
    args_at_level_ = 0;
    return std::nullopt;
  }

  // `help [COMMAND]...`: the long page of the named command below this one.
  std::optional<ParseExit> help_subcommand() {
    CommandChain target = chain_;
    while (next_ < args_.size()) {
      std::string_view word = args_[next_++];
      if (looks_like_option(word)) {
        return ParseExit{kUsageErrorStatus, true,
                         render_usage_error(target, "unexpected argument '" + printable(word) + "' found")};
      }
      // "help" is accepted as a target name only where the target has subcommands. Under a leaf
      // command it is reported as an unrecognized subcommand.
      if (word == kHelpCommandName && !target.back()->subcommands.empty()) {
        return ParseExit{0, false, render_help_subcommand_page(target)};
      }
      const CommandDef* sub = find_subcommand(*target.back(), word);
      if (!sub) return unknown_subcommand(target, word);
      target.push_back(sub);
    }
    // With no names, "fenx help" gives the long page of the command it was typed under.
    return help_page(target, true);
  }

  std::optional<ParseExit> check_and_store(const ArgDef& arg, std::string_view raw) {
    // Paths skip the UTF-8 check and are stored as given. Every other type must be valid UTF-8
    // first, so raw can be quoted in the messages below without passing through printable.
    if (arg.type == ValueType::path) {
      store(arg, std::filesystem::path(std::string(raw)));
      return std::nullopt;
    }
    if (!is_valid_utf8(raw)) return usage_error(kInvalidUtf8);
    std::string invalid = "invalid value '" + std::string(raw) + "' for '" + display_name(arg) + "'";
    auto rejected = [&](const std::string& reason) { return usage_error(invalid + ": " + reason); };
    switch (arg.type) {
      case ValueType::choice:
        if (std::find(arg.choices.begin(), arg.choices.end(), raw) == arg.choices.end()) {
          std::vector<std::string> choices(arg.choices.begin(), arg.choices.end());
          std::string list;
          for (size_t i = 0; i < choices.size(); ++i) list += (i ? ", " : "") + choices[i];
          return usage_error(invalid + "\n[possible values: " + list + "]");
        }
        store(arg, std::string(raw));
        return std::nullopt;
      case ValueType::f32:
        return store_checked(arg, parse_f32(raw), rejected);
      case ValueType::u32:
        return store_checked(arg, parse_u32(raw), rejected);
      case ValueType::count:
        return store_checked(arg, parse_count(raw), rejected);
      case ValueType::speed:
        return store_checked(arg, parse_speed(raw), rejected);
      case ValueType::text:
      default:
        store(arg, std::string(raw));
        return std::nullopt;
    }
  }

  template <class T, class Reject>
  std::optional<ParseExit> store_checked(const ArgDef& arg, Result<T> value, Reject rejected) {
    if (!value) return rejected(value.error());
    store(arg, std::move(*value));
    return std::nullopt;
  }

  // A non-multiple argument keeps one value. A multiple one appends, so the words "a b c" given
  // for PATHS give three values.
  void store(const ArgDef& arg, ArgValue value) {
    auto& slot = matches_.values[std::string(arg.id)];
    // A global option given again at a deeper level replaces the earlier one.
    if (!arg.multiple) slot.clear();
    slot.push_back(std::move(value));
  }

  // Only the last command in the chain is checked. A command that requires a subcommand and got no
  // arguments at its level prints its short help as a usage error. Otherwise, as in "fenx --speed
  // fast", the error lists its subcommands plus help.
  std::optional<ParseExit> finish() {
    const CommandDef& command = current();
    if (command.subcommand_rule == SubcommandRule::required) {
      if (args_at_level_ == 0) return ParseExit{kUsageErrorStatus, true, render_help(chain_, false)};
      std::string list;
      for (const auto& sub : command.subcommands) list += std::string(sub.name) + ", ";
      list += std::string(kHelpCommandName);
      return usage_error("'" + usage_name() +
                         "' requires a subcommand but one was not provided\n[subcommands: " + list + "]");
    }
    std::string missing;
    for (const auto& arg : command.args) {
      if (arg.long_name.empty() && arg.required && !seen_.count(arg.id))
        missing += "\n  " + display_name(arg);
    }
    if (!missing.empty()) return usage_error("the following required arguments were not provided:" + missing);
    return fill_defaults();
  }

  // Defaults go through check_and_store like typed text, so a default text that fails its checker
  // ends the parse with a usage error. An id that already holds a value is skipped.
  std::optional<ParseExit> fill_defaults() {
    for (const CommandDef* command : chain_) {
      for (const auto& arg : command->args) {
        if (arg.default_text.empty() || matches_.values.count(arg.id)) continue;
        if (auto exit = check_and_store(arg, arg.default_text)) return exit;
      }
    }
    return std::nullopt;
  }

  // The command as its usage line names it: "fenx", "fenx models".
  std::string usage_name() const {
    std::string name(chain_.front()->name);
    for (size_t i = 1; i < chain_.size(); ++i) name += " " + std::string(chain_[i]->name);
    return name;
  }

  const std::vector<std::string>& args_;
  size_t next_ = 0;
  CommandChain chain_;
  bool escaped_ = false;
  size_t args_at_level_ = 0;
  // Ids given at the current level. Positionals are recorded too, so a single positional takes
  // only one word.
  std::set<std::string_view> seen_;
  ArgMatches matches_;
};

}  // namespace

// Each call builds a fresh Parser, so no state carries over between calls.
std::variant<ArgMatches, ParseExit> parse_arguments(const CommandDef& root,
                                                    const std::vector<std::string>& args) {
  return Parser(root, args).parse();
}

}  // namespace fenx
