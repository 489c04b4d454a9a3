#include "stage_a/redaction.h"

#include <algorithm>

#include "util/unicode_space.h"

namespace fenx {

namespace {
constexpr size_t kMaskVisibleCharacters = 4;
constexpr std::string_view kMaskBullets = "••••";
constexpr std::string_view kEllipsis = "…";
}  // namespace

std::string secret_mask(std::string_view matched_text, std::string_view detector_name) {
  // Only a published prefix may stay readable: the first characters of a
  // password or an assigned key are secret bytes themselves.
  const size_t visible = std::min(kMaskVisibleCharacters, secret_public_characters(detector_name));
  const std::string_view prefix = first_scalars(matched_text, visible);
  // Made in one allocation: a record of a text dense with secrets masks
  // thousands of them.
  std::string mask;
  mask.reserve(prefix.size() + kMaskBullets.size() + detector_name.size() + 3);
  mask.append(prefix).append(kMaskBullets).append(" [").append(detector_name).push_back(']');
  return mask;
}

std::string redact_text(std::string_view text, const std::vector<SecretMatch>& matches) {
  std::string out;
  out.reserve(text.size());
  size_t position = 0;
  for (const SecretMatch& match : matches) {
    // An inverted span is as unusable as one that overlaps or overruns.
    if (match.start < position || match.end > text.size() || match.end < match.start) continue;
    out.append(text.substr(position, match.start - position));
    out += secret_mask(text.substr(match.start, match.end - match.start), match.name);
    position = match.end;
  }
  out.append(text.substr(position));
  return out;
}

std::string preview_line(std::string_view text) {
  size_t line_start = 0;
  while (line_start <= text.size()) {
    size_t line_feed = text.find('\n', line_start);
    size_t line_end = line_feed == std::string_view::npos ? text.size() : line_feed;
    std::string_view line = text.substr(line_start, line_end - line_start);
    if (line_feed != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view trimmed = trim_unicode_space(line);
    if (!trimmed.empty()) {
      std::string preview(first_scalars(trimmed, kPreviewCharacters));
      if (preview.size() < trimmed.size()) preview += kEllipsis;
      return preview;
    }
    if (line_feed == std::string_view::npos) break;
    line_start = line_feed + 1;
  }
  return {};
}

}  // namespace fenx
