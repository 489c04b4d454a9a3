/*
 * Maps split-behavior names to the enum and cuts a text at given match spans, regrouping the
 * pieces by the chosen behavior. split_text first lays the whole text out as unmatched and matched
 * parts in order, then runs one pass for the behavior that merges or drops parts, and finally
 * copies out only the non-empty parts.
 */
#include "split_behavior.h"

#include <algorithm>

namespace fenx::tok {

namespace {
struct Part {
  size_t begin, end;
  bool matched;
};

struct BehaviorName {
  std::string_view name;
  SplitBehavior behavior;
};
constexpr BehaviorName kNames[] = {
    {"Removed", SplitBehavior::removed},
    {"Isolated", SplitBehavior::isolated},
    {"MergedWithPrevious", SplitBehavior::merged_with_previous},
    {"MergedWithNext", SplitBehavior::merged_with_next},
    {"Contiguous", SplitBehavior::contiguous},
};
}  // namespace

Result<SplitBehavior> parse_split_behavior(std::string_view name) {
  for (const auto& n : kNames)
    if (n.name == name) return n.behavior;
  return make_error("unknown split behavior \"" + std::string(name) + "\"");
}

void split_text(std::string_view text, const std::vector<Span>& matches, SplitBehavior behavior, bool invert,
                std::vector<std::string>& out) {
  std::vector<Part> parts;
  parts.reserve(matches.size() * 2 + 1);
  size_t last = 0;
  for (const Span& m : matches) {
    // The gap before a match becomes an unmatched part; with invert the labels swap, so the gaps
    // count as matched and the matches as unmatched.
    if (m.begin > last) parts.push_back({last, m.begin, invert});
    parts.push_back({m.begin, m.end, !invert});
    last = m.end;
  }
  if (last < text.size()) parts.push_back({last, text.size(), invert});

  std::vector<Part> merged;
  merged.reserve(parts.size());
  bool previous_matched = false;
  switch (behavior) {
    case SplitBehavior::removed:
      for (const Part& p : parts)
        if (!p.matched) merged.push_back(p);
      break;
    case SplitBehavior::isolated:
      merged = std::move(parts);
      break;
    case SplitBehavior::merged_with_previous:
      for (const Part& p : parts) {
        // A matched part right after an unmatched one is glued onto the end of that part; a
        // leading match, or one right after another match, stays alone. Example: a,[b],c gives
        // "ab","c".
        if (p.matched && !previous_matched && !merged.empty()) {
          merged.back().end = p.end;
        } else {
          merged.push_back(p);
        }
        previous_matched = p.matched;
      }
      break;
    case SplitBehavior::merged_with_next:
      // Walks backwards so each match is glued onto the front of the part after it; the reverse
      // below restores the order. Example: a,[b],c gives "a","bc".
      for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (it->matched && !previous_matched && !merged.empty()) {
          merged.back().begin = it->begin;
        } else {
          merged.push_back(*it);
        }
        previous_matched = it->matched;
      }
      std::reverse(merged.begin(), merged.end());
      break;
    case SplitBehavior::contiguous:
      for (const Part& p : parts) {
        // Consecutive matched parts join into one, while unmatched parts stay separate: [a],[b],c
        // gives "ab","c".
        if (p.matched && previous_matched && !merged.empty()) {
          merged.back().end = p.end;
        } else {
          merged.push_back(p);
        }
        previous_matched = p.matched;
      }
      break;
  }
  // Empty parts, such as those from zero-length matches, produce no string.
  for (const Part& p : merged)
    if (p.end > p.begin) out.emplace_back(text.substr(p.begin, p.end - p.begin));
}

}  // namespace fenx::tok
