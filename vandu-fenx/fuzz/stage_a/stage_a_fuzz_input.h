#pragma once
// One fuzz input run through the whole of stage A, with the invariants every
// answer must keep. Shared by the libFuzzer target and the corpus replay test
// of the regular build.
#include <string>
#include <string_view>

#include "stage_a/personal_data.h"
#include "stage_a/rule_hits.h"
#include "stage_a/secrets.h"
#include "stage_a/text_scan.h"
#include "stage_a/text_tags.h"
#include "stage_a/value_kinds.h"
#include "util/regex_engine.h"

namespace fenx::fuzz {

// The fast paths (gates, scanners, narrowing, literal index) answer as the
// plain pattern search does: every detector's answer through them, all on
// and each part off alone, against the answer with all of them off.
inline std::string compare_fast_paths(std::string_view data) {
  const TextScan plain(data, PatternGates::skipped);
  const auto secrets = detect_secrets(plain);
  const auto kinds = value_kinds(plain);
  const auto tags = text_tags(plain);
  const bool single = is_single_value(plain);
  const auto pii = detect_pii(plain);
  auto same_entities = [](const std::vector<Entity>& a, const std::vector<Entity>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i].type != b[i].type || a[i].value_masked != b[i].value_masked || a[i].start != b[i].start ||
          a[i].end != b[i].end)
        return false;
    }
    return true;
  };
  const PatternGates variants[] = {PatternGates::used,
                                   {false, true, true, true},
                                   {true, false, true, true},
                                   {true, true, false, true},
                                   {true, true, true, false}};
  for (const PatternGates& parts : variants) {
    const TextScan fast(data, parts);
    if (detect_secrets(fast) != secrets) return "fast paths changed the secrets";
    if (value_kinds(fast) != kinds) return "fast paths changed the value kinds";
    if (text_tags(fast) != tags) return "fast paths changed the text tags";
    if (is_single_value(fast) != single) return "fast paths changed the single-value test";
    if (!same_entities(detect_pii(fast), pii)) return "fast paths changed the personal data";
    for (float weight : {1.0f, 0.5f}) {
      const auto a = rule_hits(fast, weight);
      const auto b = rule_hits(plain, weight);
      if (a.size() != b.size()) return "fast paths changed the votes";
      for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].category != b[i].category || a[i].note != b[i].note || a[i].score != b[i].score)
          return "fast paths changed a vote";
      }
    }
  }
  return {};
}

// Returns an empty text when every invariant holds, otherwise what broke.
inline std::string run_stage_a(std::string_view data) {
  constexpr size_t kMaxVotes = 8;
  uint64_t previous_start = 0;
  for (const SecretMatch& m : detect_secrets(data)) {
    if (m.start >= m.end || m.end > data.size())
      return std::string("secret span outside the text: ").append(m.name);
    if (m.start < previous_start) return "secrets not sorted by start";
    previous_start = m.start;
  }
  std::vector<std::string> kinds = value_kinds(data);
  std::vector<std::string> tags = text_tags(data);
  if (tags.size() < kinds.size()) return "text tags dropped value kinds";
  (void)is_single_value(data);
  for (float weight : {1.0f, 0.5f}) {
    if (rule_hits(data, weight).size() > kMaxVotes) return "more than one vote per group";
  }
  if (std::string broken = compare_fast_paths(data); !broken.empty()) return broken;

  // A user pattern on the first line, matched against the rest.
  size_t feed = data.find('\n');
  if (feed != std::string_view::npos) {
    auto pattern = Regex::compile(data.substr(0, feed), RegexOptions::user_pattern(10'485'760, 250));
    if (pattern) {
      std::string_view subject = data.substr(feed + 1);
      size_t end = 0;
      for (const RegexMatch& m : pattern->find_all(subject)) {
        if (m.start() > m.end() || m.end() > subject.size() || m.end() < end)
          return "regex span out of order";
        end = m.end();
      }
    }
  }
  return {};
}

}  // namespace fenx::fuzz
