#include "stage_a/secrets_invisible.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "stage_a/text_scan.h"

namespace fenx {

namespace {

// Soft hyphen, zero-width space, word joiner, zero-width no-break space
// (the byte-order mark).
const GatedPattern kInvisibleMarks{"[\u00ad\u200b\u2060\ufeff]",
                                   {.needs = {"\u00ad", "\u200b", "\u2060", "\ufeff"}}};

// Each mark dropped: the place in the copy of the character it stood
// before, and the bytes dropped there and before.
struct Dropped {
  size_t copy_at = 0;
  size_t bytes_so_far = 0;
};

struct Copy {
  std::string text;
  std::vector<Dropped> dropped;
};

// The text without the marks at `marks` (in order, apart).
Copy without_marks(std::string_view text, const std::vector<Span>& marks) {
  Copy copy;
  copy.text.reserve(text.size());
  size_t bytes = 0;
  size_t kept_from = 0;
  for (const Span& mark : marks) {
    copy.text.append(text.substr(kept_from, mark.start - kept_from));
    bytes += mark.end - mark.start;
    copy.dropped.push_back({copy.text.size(), bytes});
    kept_from = mark.end;
  }
  copy.text.append(text.substr(kept_from));
  return copy;
}

// The bytes dropped before a place in the copy: a start counts the marks
// right before its character (the finding starts at the character), an end
// only the marks before its last character.
size_t dropped_before(const std::vector<Dropped>& dropped, size_t at, bool start) {
  auto after = start ? std::upper_bound(dropped.begin(), dropped.end(), at,
                                        [](size_t value, const Dropped& d) { return value < d.copy_at; })
                     : std::lower_bound(dropped.begin(), dropped.end(), at,
                                        [](const Dropped& d, size_t value) { return d.copy_at < value; });
  return after == dropped.begin() ? 0 : std::prev(after)->bytes_so_far;
}

}  // namespace

const GatedPattern& invisible_marks_gated_pattern() { return kInvisibleMarks; }

const Regex& invisible_marks_pattern() {
  static const Regex pattern = Regex::compile_builtin(kInvisibleMarks.text);
  return pattern;
}

std::optional<std::vector<SecretMatch>> detect_secrets_past_invisible_marks(
    const TextScan& scan, std::vector<SecretMatch> (*detect)(const TextScan&)) {
  static const PatternGate gate = compile_gate(kInvisibleMarks);
  if (!scan.may_match(gate, scan.whole())) return std::nullopt;
  std::vector<Span> marks;
  scan.for_each(invisible_marks_pattern(), gate, scan.whole(), [&](const RegexMatch& m) {
    marks.push_back(m.span());
    return true;
  });
  const bool only_leading_mark = marks.size() == 1 && marks[0].start == 0;
  if (marks.empty() || only_leading_mark) return std::nullopt;
  Copy copy = without_marks(scan.text(), marks);
  const TextScan part(copy.text, scan.fast_paths() ? PatternGates::used : PatternGates::skipped);
  std::vector<SecretMatch> found = detect(part);
  for (SecretMatch& m : found) {
    m.start += dropped_before(copy.dropped, m.start, true);
    m.end += dropped_before(copy.dropped, m.end, false);
  }
  return found;
}

}  // namespace fenx
