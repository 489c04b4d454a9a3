/*
 * Reads user tagging rules from a JSON file in the models folder, turns each into a compiled
 * UserRule, and applies the compiled rules to one text at a time. load_user_rules reads the file
 * with read_rules_text and parses it through the read_json overloads into a RuleFile. It then
 * passes each raw rule to compile_rule, which keeps the rule or skips it with a warning.
 * apply_user_rules runs every compiled pattern once over a text, merges the tags and adds a
 * category vote for each matching rule. Problems are returned as warnings next to the results
 * instead of failing the call.
 */
#include "stage_a/user_rules.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "taxonomy/tag_slugs.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

// The note of each vote is this prefix plus the rule name, for example "user-rule:work-acme", so a
// vote can be traced back to its rule.
constexpr std::string_view kUserRuleNotePrefix = "user-rule:";
constexpr std::string_view kUndecidedSearch =
    "search gave up on this text (backtracking budget exhausted); the rule was not applied";

// The sample's patterns are written with each backslash doubled, as JSON
// wants.
constexpr std::string_view kUserRulesSample = R"sample({
  "_doc": "fenx user tagging rules. Each rule: name, match (PCRE2 regex, applied to any text the pipeline sees - strings, document text, OCR output), tags (added to vandu_tags, normalized to lowercase single FTS tokens), optional category (taxonomy id to vote for) and confidence (0..0.94). Edit and re-run; rules reload per invocation.",
  "rules": [
    { "name": "work-acme", "match": "(?i)\\bacme\\b", "tags": ["work"] },
    { "name": "jira-ticket", "match": "\\b[A-Z]{2,10}-\\d{1,6}\\b", "tags": ["jira", "work"] },
    { "name": "home-renovation", "match": "(?i)contractor|drywall|permit\\s+#", "tags": ["renovation"] }
  ]
}
)sample";

// The whole file as UTF-8 text, or nothing when it cannot be had. Only a
// regular file is read: a folder, a pipe or a device is no rules file.
std::optional<std::string> read_rules_text(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload makes a missing or inaccessible path give false instead of throwing.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A read error or invalid UTF-8 is treated like an absent file: no text, and the caller adds no
  // warning.
  if (in.bad() || !is_valid_utf8(bytes)) return std::nullopt;
  return bytes;
}

// Worked values: 1.2 becomes 0.94, -0.5 becomes 0, and 0.5 is left as it is.
float clamp_confidence(float confidence) {
  if (confidence > kMaxUserRuleConfidence) return kMaxUserRuleConfidence;
  return confidence < 0.0f ? 0.0f : confidence;
}

std::string quoted_rule(std::string_view name) { return "user rule '" + std::string(name) + "'"; }

// Compiles one rule, adding its warnings; nothing when the rule is skipped.
std::optional<UserRule> compile_rule(const RawRule& raw, const Taxonomy& taxonomy,
                                     std::vector<std::string>& warnings) {
  // The length is checked before compiling, so a pattern over 1024 bytes never reaches the engine.
  if (raw.match.size() > kMaxUserPatternBytes) {
    warnings.push_back(quoted_rule(raw.name) + " ignored: pattern too long");
    return std::nullopt;
  }
  auto pattern = UserPattern::compile(raw.match);
  if (!pattern) {
    warnings.push_back(quoted_rule(raw.name) + " ignored: " + pattern.error());
    return std::nullopt;
  }
  std::optional<std::string> category;
  if (raw.category) {
    // An unknown category is dropped, but the rule can still survive on its tags; the check below
    // decides.
    if (find_category(taxonomy, *raw.category) != nullptr) {
      category = raw.category;
    } else {
      warnings.push_back(quoted_rule(raw.name) + ": unknown category '" + *raw.category +
                         "' dropped (tags kept)");
    }
  }
  std::vector<std::string> tags;
  for (const std::string& tag : raw.tags) {
    std::string slug = slugify_tag(tag);
    // A tag whose slug comes out empty is dropped without a warning.
    if (!slug.empty()) tags.push_back(std::move(slug));
  }
  // A rule with no usable tag and no known category would add nothing, so it is skipped.
  if (tags.empty() && !category) {
    warnings.push_back(quoted_rule(raw.name) + " ignored: no tags or category");
    return std::nullopt;
  }
  return UserRule{raw.name, std::move(pattern).value(), std::move(tags), std::move(category),
                  clamp_confidence(raw.confidence)};
}

}  // namespace

Status read_json(JsonReader& reader, RawRule& out) {
  // The record description is built once, on the first call. Fields missing from a rule keep the
  // RawRule defaults, so confidence stays 0.8.
  static const JsonRecord<RawRule> kRecord{"RawRule",
                                           {
                                               required_field("name", &RawRule::name),
                                               required_field("match", &RawRule::match),
                                               optional_field("tags", &RawRule::tags),
                                               optional_field("category", &RawRule::category),
                                               optional_field("confidence", &RawRule::confidence),
                                           }};
  return read_record(reader, kRecord, out);
}

Status read_json(JsonReader& reader, RuleFile& out) {
  // A file without "rules" parses to an empty list and gives no warning.
  static const JsonRecord<RuleFile> kRecord{"RuleFile", {optional_field("rules", &RuleFile::rules)}};
  return read_record(reader, kRecord, out);
}

std::filesystem::path user_rules_path(const std::filesystem::path& models_dir) {
  return models_dir / kUserRulesFileName;
}

LoadedUserRules load_user_rules(const std::filesystem::path& models_dir, const Taxonomy& taxonomy) {
  LoadedUserRules loaded;
  std::optional<std::string> text = read_rules_text(user_rules_path(models_dir));
  if (!text) return loaded;
  RuleFile file;
  // A single parse error rejects the whole file, and its warning names the file.
  if (Status parsed = read_json_text(*text, file); !parsed) {
    loaded.warnings.push_back(std::string(kUserRulesFileName) + " ignored: " + parsed.error());
    return loaded;
  }
  for (const RawRule& raw : file.rules) {
    // compile_rule writes into loaded.warnings directly, so the warnings keep the order of the
    // rules.
    if (auto rule = compile_rule(raw, taxonomy, loaded.warnings)) loaded.rules.push_back(std::move(*rule));
  }
  return loaded;
}

UserRuleHits apply_user_rules(const std::vector<UserRule>& rules, std::string_view text) {
  UserRuleHits hits;
  for (const UserRule& rule : rules) {
    const SearchOutcome outcome = rule.pattern.search(text);
    // A search that gave up adds only a warning and contributes no tags or vote.
    if (outcome == SearchOutcome::gave_up) {
      hits.warnings.push_back(quoted_rule(rule.name) + ": " + std::string(kUndecidedSearch));
      continue;
    }
    if (outcome == SearchOutcome::no_match) continue;
    for (const std::string& tag : rule.tags) {
      // The linear lookup keeps each tag once, in first-seen order. If rules tagged
      // ["jira","work"] and then ["work"] both match, the result is ["jira","work"].
      if (std::find(hits.tags.begin(), hits.tags.end(), tag) == hits.tags.end()) hits.tags.push_back(tag);
    }
    if (rule.category) {
      hits.signals.push_back(make_signal(*rule.category, rule.confidence, Stage::a_text,
                                         std::string(kUserRuleNotePrefix) + rule.name));
    }
  }
  return hits;
}

std::string_view user_rules_sample() { return kUserRulesSample; }

}  // namespace fenx
