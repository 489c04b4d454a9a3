/*
 * Implements the rules subcommands: list the user rules, write a sample rules file, or test the
 * rules against a text. Listing and testing load the taxonomy and rules from the models folder,
 * printing loader warnings to standard error before their own output on standard output. With no
 * subcommand the rules are listed, and any alternative other than init is taken as a test.
 */
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>

#include "bin/commands.h"
#include "models/models_dir.h"
#include "platform/files.h"
#include "stage_a/user_rules.h"
#include "taxonomy/taxonomy.h"
#include "util/system_error_text.h"
#include "util/text_columns.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

constexpr size_t kRuleNameWidth = 20;
constexpr int kConfidenceDecimals = 2;

void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The rules as the pipeline would see them, with the loader's warnings shown.
LoadedUserRules load_rules_reporting(const fs::path& folder) {
  const Taxonomy taxonomy = load_taxonomy(folder, std::cerr);
  LoadedUserRules loaded = load_user_rules(folder, taxonomy);
  for (const std::string& warning : loaded.warnings) std::cerr << "warning: " << warning << "\n";
  return loaded;
}

Status list_rules() {
  const fs::path folder = models_dir();
  const fs::path path = user_rules_path(folder);
  const LoadedUserRules loaded = load_rules_reporting(folder);
  // When no rules are loaded, whatever the reason, the init hint is printed instead of a list.
  if (loaded.rules.empty()) {
    print("no user rules. Create " + display_path(path) + " with `fenx rules init`.\n");
    return {};
  }
  std::string out = std::to_string(loaded.rules.size()) + " rule(s) from " + display_path(path) + ":\n";
  for (const UserRule& rule : loaded.rules) {
    out += "  " + pad_right(rule.name, kRuleNameWidth) + " tags=[" + join(rule.tags, ",") + "]";
    if (rule.category)
      out += "  \u2192 category " + *rule.category + " (" + fixed(rule.confidence, kConfidenceDecimals) + ")";
    out += "\n";
  }
  print(out);
  return {};
}

Status write_sample() {
  const fs::path folder = models_dir();
  const fs::path path = user_rules_path(folder);
  std::error_code ec;
  // A dangling link also takes the name, so look at the entry itself. When
  // the entry cannot be examined, creating the folder or the file reports why.
  const fs::file_status entry = fs::symlink_status(path, ec);
  if (!ec && entry.type() != fs::file_type::not_found)
    return make_error(display_path(path) + " already exists");
  // create_directories does not fail when the folder already exists, so only a real failure ends
  // here.
  fs::create_directories(folder, ec);
  if (ec) return make_error(system_error_text(ec.value()));
  // "x": never replace a file that appeared since the check above.
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) return make_error(system_error_text(errno));
  const std::string_view sample = user_rules_sample();
  const bool written = std::fwrite(sample.data(), 1, sample.size(), file) == sample.size();
  // errno is kept before fclose can change it, so a short write reports its own cause.
  const int write_errno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written) return make_error(system_error_text(write_errno));
  if (!closed) return make_error(system_error_text(errno));
  print("sample rules written to " + display_path(path) + "\n");
  return {};
}

Status test_rules(const RulesTest& test) {
  const LoadedUserRules loaded = load_rules_reporting(models_dir());
  const UserRuleHits hits = apply_user_rules(loaded.rules, test.text);
  for (const std::string& warning : hits.warnings) std::cerr << "warning: " << warning << "\n";
  // Tags are joined with ", ", or shown as "(none)" when nothing matched. Each category vote
  // follows on its own line with its score to two decimals and its note.
  std::string out = "tags: " + (hits.tags.empty() ? std::string("(none)") : join(hits.tags, ", ")) + "\n";
  for (const Signal& vote : hits.signals)
    out += "category vote: " + vote.category + " " + fixed(vote.score, kConfidenceDecimals) + " (" +
           vote.note + ")\n";
  print(out);
  return {};
}

}  // namespace

Status rules_command(std::optional<RulesCommand> command) {
  if (!command) return list_rules();
  if (std::holds_alternative<RulesInit>(*command)) return write_sample();
  // Any command that is not init must hold RulesTest, since std::get throws otherwise.
  return test_rules(std::get<RulesTest>(*command));
}

}  // namespace fenx
