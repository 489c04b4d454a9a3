/*
 * Turns the generic parse result into a typed Cli, which holds a speed and one Command
 * alternative. cli_from_matches picks the row of command_builders that matches the first word of
 * the command path; commands with subcommands then look up the second word in their own table.
 * Every builder reads through one shared FieldReader, which only remembers the first required
 * field it found missing. finish turns that into an error after the whole command is built.
 * parse_command_line passes the parser's own exits through and reports a failed conversion as a
 * usage error.
 */
#include "bin/cli.h"

#include <functional>
#include <optional>
#include <string_view>

#include "bin/cli_definition.h"
#include "bin/cli_help.h"

namespace fenx {

namespace {

// Reads typed fields out of the parse result. The first field that the
// definition failed to provide is remembered and reported by status().
class FieldReader {
 public:
  explicit FieldReader(const ArgMatches& matches) : matches_(matches) {}

  // A flag that is absent or holds a value of another type reads as false.
  bool flag(std::string_view id) { return first<bool>(id).value_or(false); }

  template <class T>
  std::optional<T> optional(std::string_view id) {
    return first<T>(id);
  }

  // A missing field gives a default-constructed T so that building can go on. Only the first
  // missing id is kept, so the error later names that one alone.
  template <class T>
  T required(std::string_view id) {
    auto value = first<T>(id);
    if (!value) {
      if (missing_.empty()) missing_ = std::string(id);
      return T{};
    }
    return *value;
  }

  // An absent id gives an empty list, and values of another alternative are skipped without an
  // error.
  template <class T>
  std::vector<T> list(std::string_view id) {
    std::vector<T> out;
    auto it = matches_.values.find(id);
    if (it == matches_.values.end()) return out;
    for (const auto& value : it->second) {
      if (const T* typed = std::get_if<T>(&value)) out.push_back(*typed);
    }
    return out;
  }

  // Call this after every read: a field read later could still be missing and would not be
  // reported.
  template <class T>
  Result<T> finish(T value) {
    if (!missing_.empty()) return make_error("the following required argument was not provided: " + missing_);
    return value;
  }

 private:
  // Only the first value is read. An id that holds another type answers nullopt, the same as an
  // absent one.
  template <class T>
  std::optional<T> first(std::string_view id) {
    auto it = matches_.values.find(id);
    if (it == matches_.values.end() || it->second.empty()) return std::nullopt;
    const T* typed = std::get_if<T>(&it->second.front());
    if (!typed) return std::nullopt;
    return *typed;
  }

  const ArgMatches& matches_;
  std::string missing_;
};

using Path = std::filesystem::path;

// kind is the only required field here. When it is missing, the command is still built and the
// error comes from finish.
Command classify_args(FieldReader& f) {
  ClassifyArgs a;
  a.paths = f.list<Path>("paths");
  a.text = f.optional<std::string>("text");
  a.stdin = f.flag("stdin");
  a.serve = f.flag("serve");
  a.kind = f.required<std::string>("kind");
  a.offline = f.flag("offline");
  a.no_ml = f.flag("no_ml");
  a.no_ocr = f.flag("no_ocr");
  a.no_image_tags = f.flag("no_image_tags");
  a.label = f.flag("label");
  a.enrich_detail = f.optional<std::string>("enrich_detail");
  a.enrich_objects = f.flag("enrich_objects");
  a.vectors = f.flag("vectors");
  a.compact = f.flag("compact");
  return a;
}

Command embed_args(FieldReader& f) {
  return EmbedArgs{f.optional<std::string>("query"), f.flag("serve"), f.flag("compact")};
}

Command eval_args(FieldReader& f) {
  EvalArgs a;
  a.manifest = f.required<Path>("manifest");
  a.report = f.optional<Path>("report");
  a.json = f.optional<Path>("json");
  a.limit = f.optional<uint64_t>("limit");
  a.offline = f.flag("offline");
  a.no_ml = f.flag("no_ml");
  return a;
}

Command label_args(FieldReader& f) {
  LabelArgs a;
  a.paths = f.list<Path>("paths");
  a.text = f.optional<std::string>("text");
  a.stdin = f.flag("stdin");
  a.offline = f.flag("offline");
  a.raw = f.flag("raw");
  a.compact = f.flag("compact");
  return a;
}

// Subcommand tables: one builder per subcommand word.
template <class Sub>
struct SubcommandBuilder {
  std::string_view name;
  std::function<Sub(FieldReader&)> build;
};

const std::vector<SubcommandBuilder<ModelsCommand>>& models_builders() {
  static const std::vector<SubcommandBuilder<ModelsCommand>> table = {
      {"download", [](FieldReader& f) -> ModelsCommand { return ModelsDownload{f.flag("label")}; }},
      {"status", [](FieldReader&) -> ModelsCommand { return ModelsStatus{}; }},
      {"path", [](FieldReader&) -> ModelsCommand { return ModelsPath{}; }},
      {"prune",
       [](FieldReader& f) -> ModelsCommand {
         return PruneArgs{f.flag("deep"), f.flag("dry_run"), f.flag("json")};
       }},
  };
  return table;
}

const std::vector<SubcommandBuilder<RulesCommand>>& rules_builders() {
  static const std::vector<SubcommandBuilder<RulesCommand>> table = {
      {"init", [](FieldReader&) -> RulesCommand { return RulesInit{}; }},
      {"test", [](FieldReader& f) -> RulesCommand { return RulesTest{f.required<std::string>("text")}; }},
  };
  return table;
}

const std::vector<SubcommandBuilder<TagsCommand>>& tags_builders() {
  static const std::vector<SubcommandBuilder<TagsCommand>> table = {
      {"bound",
       [](FieldReader& f) -> TagsCommand {
         return BoundArgs{f.required<float>("threshold"), f.required<uint32_t>("min_count"),
                          f.flag("reconcile"), f.flag("compact")};
       }},
      {"vectors", [](FieldReader& f) -> TagsCommand { return TagsVectors{f.flag("compact")}; }},
  };
  return table;
}

const std::vector<SubcommandBuilder<PromptsCommand>>& prompts_builders() {
  static const std::vector<SubcommandBuilder<PromptsCommand>> table = {
      {"bake", [](FieldReader& f) -> PromptsCommand { return PromptsBake{f.optional<Path>("out")}; }},
  };
  return table;
}

// The subcommand named second in the command path, or the conversion error.
template <class Sub>
Result<Sub> subcommand(const std::vector<SubcommandBuilder<Sub>>& table, const ArgMatches& m,
                       FieldReader& f) {
  // A path of one word means only the command itself was given.
  if (m.command_path.size() < 2) return make_error("a subcommand is required but one was not provided");
  for (const auto& entry : table) {
    // The builder reads through the same reader, so its missing required fields are reported by
    // the caller's finish.
    if (entry.name == m.command_path[1]) return entry.build(f);
  }
  return make_error("the subcommand '" + m.command_path[1] + "' wasn't recognized");
}

// Wraps the chosen subcommand in Command, or passes on the lookup error.
template <class Sub>
Result<Command> required_subcommand(const std::vector<SubcommandBuilder<Sub>>& table, const ArgMatches& m,
                                    FieldReader& f) {
  auto sub = subcommand(table, m, f);
  if (!sub) return std::move(sub).take_error();
  return Command(std::move(*sub));
}

struct CommandBuilder {
  std::string_view name;
  std::function<Result<Command>(const ArgMatches&, FieldReader&)> build;
};

// One row per command word, in the order of the Command alternatives.
const std::vector<CommandBuilder>& command_builders() {
  static const std::vector<CommandBuilder> table = {
      {"classify", [](const ArgMatches&, FieldReader& f) -> Result<Command> { return classify_args(f); }},
      {"embed", [](const ArgMatches&, FieldReader& f) -> Result<Command> { return embed_args(f); }},
      {"models",
       [](const ArgMatches& m, FieldReader& f) { return required_subcommand(models_builders(), m, f); }},
      {"eval", [](const ArgMatches&, FieldReader& f) -> Result<Command> { return eval_args(f); }},
      {"doctor", [](const ArgMatches&, FieldReader&) -> Result<Command> { return Command(DoctorCommand{}); }},
      {"taxonomy",
       [](const ArgMatches&, FieldReader&) -> Result<Command> { return Command(TaxonomyCommand{}); }},
      {"rules",
       [](const ArgMatches& m, FieldReader& f) -> Result<Command> {
         // rules without a subcommand gives an empty optional instead of an error, unlike models,
         // tags and prompts.
         if (m.command_path.size() < 2) return Command(std::optional<RulesCommand>());
         auto sub = subcommand(rules_builders(), m, f);
         if (!sub) return std::move(sub).take_error();
         return Command(std::optional<RulesCommand>(std::move(*sub)));
       }},
      {"tags",
       [](const ArgMatches& m, FieldReader& f) { return required_subcommand(tags_builders(), m, f); }},
      {"prompts",
       [](const ArgMatches& m, FieldReader& f) { return required_subcommand(prompts_builders(), m, f); }},
      {"label", [](const ArgMatches&, FieldReader& f) -> Result<Command> { return label_args(f); }},
  };
  return table;
}

}  // namespace

Result<Cli> cli_from_matches(const ArgMatches& matches) {
  FieldReader fields(matches);
  // Speed is read before the command is known. If it is missing, that is reported only through
  // finish, once a command word has matched.
  Speed speed = fields.required<Speed>("speed");
  if (matches.command_path.empty()) return make_error("a subcommand is required but one was not provided");
  for (const auto& entry : command_builders()) {
    if (entry.name != matches.command_path.front()) continue;
    // An unknown subcommand fails here, before finish. That error then wins over a missing
    // required field.
    auto command = entry.build(matches, fields);
    if (!command) return std::move(command).take_error();
    // Checked after the command builder has run, so a missing speed or a missing command field
    // fails the whole conversion. For example, a tags bound without a threshold names "threshold".
    return fields.finish(Cli{speed, std::move(*command)});
  }
  // Reached only when no row's name equals the first word.
  return make_error("the subcommand '" + matches.command_path.front() + "' wasn't recognized");
}

// Help, version and the parser's own usage errors come back as ParseExit untouched. Only matches
// that the parser accepted reach the conversion.
std::variant<Cli, ParseExit> parse_command_line(const std::vector<std::string>& args) {
  CommandDef definition = build_cli_definition();
  auto parsed = parse_arguments(definition, args);
  if (auto* exit = std::get_if<ParseExit>(&parsed)) return std::move(*exit);
  const ArgMatches& matches = std::get<ArgMatches>(parsed);
  auto cli = cli_from_matches(matches);
  if (cli) return std::move(*cli);
  // The definition and the conversion disagree: report it like a usage error,
  // against a definition built afresh so that it carries the usage text.
  CommandDef fresh = build_cli_definition();
  // resolve_chain follows the command path in the fresh definition, so the usage text shown is the
  // one for the deepest command the user named.
  return ParseExit{kUsageErrorStatus, true,
                   render_usage_error(resolve_chain(fresh, matches.command_path), cli.error())};
}

}  // namespace fenx
