#pragma once
// User rules: regular expressions over an item's text that add vault tags and
// may vote for a category, read from "user-rules.json" in the models folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_reader.h"
#include "record/record.h"
#include "stage_a/user_pattern.h"
#include "taxonomy/taxonomy.h"

namespace fenx {

inline constexpr std::string_view kUserRulesFileName = "user-rules.json";
inline constexpr float kDefaultUserRuleConfidence = 0.8f;
// Below the score at which a stage-A vote wins fusion outright, so rule votes
// always go through the ordinary combination.
inline constexpr float kMaxUserRuleConfidence = 0.94f;
// Longer patterns are refused without being compiled.
inline constexpr size_t kMaxUserPatternBytes = 1024;

// One rule as written in the file.
struct RawRule {
  std::string name;
  std::string match;
  std::vector<std::string> tags;
  std::optional<std::string> category;  // absent or null: none
  float confidence = kDefaultUserRuleConfidence;
};

// The file's root.
struct RuleFile {
  std::vector<RawRule> rules;
};

Status read_json(JsonReader& reader, RawRule& out);
Status read_json(JsonReader& reader, RuleFile& out);

// A compiled rule, ready to apply.
struct UserRule {
  std::string name;
  UserPattern pattern;
  std::vector<std::string> tags;        // slugs, file order, duplicates kept; never empty without a category
  std::optional<std::string> category;  // only an id the taxonomy has
  float confidence = kDefaultUserRuleConfidence;  // within 0 .. kMaxUserRuleConfidence
};

struct LoadedUserRules {
  std::vector<UserRule> rules;        // file order
  std::vector<std::string> warnings;  // without prefix, in the order they arose
};

struct UserRuleHits {
  std::vector<std::string> tags;  // each once, first-seen order
  std::vector<Signal> signals;    // one per matching rule with a category
  // One per rule whose search ran out of its budget before it could decide,
  // without prefix; such a rule adds nothing.
  std::vector<std::string> warnings;
};

// models_dir / "user-rules.json".
std::filesystem::path user_rules_path(const std::filesystem::path& models_dir);

// Reads and compiles the rules. Never fails: an absent, unreadable or
// non-UTF-8 file gives no rules and no warning; a file that does not parse
// gives no rules and one warning; a bad rule is skipped with a warning and
// the others are kept.
LoadedUserRules load_user_rules(const std::filesystem::path& models_dir, const Taxonomy& taxonomy);

// Applies every rule to one text: one unanchored search per rule.
UserRuleHits apply_user_rules(const std::vector<UserRule>& rules, std::string_view text);

// The content that `rules init` writes to user_rules_path, byte for byte.
std::string_view user_rules_sample();

}  // namespace fenx
