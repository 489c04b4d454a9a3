#include "stage_a/secrets_invisible.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "stage_a/text_scan.h"

namespace fenx {

namespace {

// Soft hyphen, zero-width space, word joiner, zero-width no-break space
// (the byte-order mark), in UTF-8.
constexpr std::string_view kInvisibleMarks[] = {"\u00ad", "\u200b", "\u2060", "\ufeff"};

// The bytes of an invisible mark at `at`, or 0.
size_t mark_at(std::string_view text, size_t at) {
  for (std::string_view mark : kInvisibleMarks) {
    if (text.substr(at, mark.size()) == mark) return mark.size();
  }
  return 0;
}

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

Copy without_marks(std::string_view text) {
  Copy copy;
  copy.text.reserve(text.size());
  size_t bytes = 0;
  size_t kept_from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Every mark starts with one of these lead bytes.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c != 0xC2 && c != 0xE2 && c != 0xEF) continue;
    const size_t size = mark_at(text, i);
    if (size == 0) continue;
    copy.text.append(text.substr(kept_from, i - kept_from));
    bytes += size;
    copy.dropped.push_back({copy.text.size(), bytes});
    kept_from = i + size;
    i += size - 1;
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

const GatedPattern& invisible_marks_gated_pattern() {
  static const GatedPattern row{"[\u00ad\u200b\u2060\ufeff]",
                                {.needs = {"\u00ad", "\u200b", "\u2060", "\ufeff"}}};
  return row;
}

std::optional<std::vector<SecretMatch>> detect_secrets_past_invisible_marks(
    const TextScan& scan, std::vector<SecretMatch> (*detect)(const TextScan&)) {
  static const PatternGate gate = compile_gate(invisible_marks_gated_pattern());
  if (!scan.may_match(gate, scan.whole())) return std::nullopt;
  const std::string_view text = scan.text();
  Copy copy = without_marks(text);
  const bool only_leading_mark = copy.dropped.size() == 1 && copy.dropped[0].copy_at == 0;
  if (copy.dropped.empty() || only_leading_mark) return std::nullopt;
  const TextScan part(copy.text, scan.fast_paths() ? PatternGates::used : PatternGates::skipped);
  std::vector<SecretMatch> found = detect(part);
  for (SecretMatch& m : found) {
    m.start += dropped_before(copy.dropped, m.start, true);
    m.end += dropped_before(copy.dropped, m.end, false);
  }
  return found;
}

}  // namespace fenx
