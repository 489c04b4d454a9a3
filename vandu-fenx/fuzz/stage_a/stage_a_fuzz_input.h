#pragma once
// One fuzz input run through the whole of stage A, with the invariants every
// answer must keep. Shared by the libFuzzer target and the corpus replay test
// of the regular build.
#include <string>
#include <string_view>

#include "stage_a/rule_hits.h"
#include "stage_a/secrets.h"
#include "stage_a/text_tags.h"
#include "stage_a/value_kinds.h"
#include "util/regex_engine.h"

namespace fenx::fuzz {

// Returns an empty text when every invariant holds, otherwise what broke.
inline std::string run_stage_a(std::string_view data) {
  constexpr size_t kMaxVotes = 8;
  uint64_t previous_start = 0;
  for (const SecretMatch& m : detect_secrets(data)) {
    if (m.start >= m.end || m.end > data.size()) return "secret span outside the text: " + m.name;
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
