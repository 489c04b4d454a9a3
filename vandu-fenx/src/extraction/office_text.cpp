#include "extraction/office_text.h"

#include <array>
#include <utility>

#include "extraction/tidy_text.h"
#include "extraction/zip_reader.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

constexpr std::string_view kWordBody = "word/document.xml";
constexpr std::string_view kSharedStrings = "xl/sharedStrings.xml";
constexpr std::string_view kSlidePrefix = "ppt/slides/slide";
constexpr std::string_view kSlideSuffix = ".xml";

bool holds_text(std::string_view name) {
  if (name == kWordBody || name == kSharedStrings) return true;
  return name.size() >= kSlidePrefix.size() + kSlideSuffix.size() && name.starts_with(kSlidePrefix) &&
         name.ends_with(kSlideSuffix);
}

// Paragraph ends become line breaks. A paragraph's text runs join as they
// are: an editor splits a word or a token into runs wherever its formatting,
// spell checking or revision marks change, so a blank between runs would
// break them apart. Tab and break elements inside a run and a shared
// string's end stand between words and become blanks. Tab stops
// (<w:tabs>, <w:tab w:val=...>) are paragraph properties, not text, and
// are left to the markup stripping.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kBreaks = {{
    {"</w:p>", "\n"},
    {"</a:p>", "\n"},
    {"<w:tab/>", " "},
    {"<w:br/>", " "},
    {"<w:br ", " <w:br "},
    {"<w:cr/>", " "},
    {"<a:br/>", " "},
    {"<a:br>", " "},
    {"<a:br ", " <a:br "},
    {"</si>", " "},
}};

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (true) {
    size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace

std::optional<std::string> office_text(std::string_view bytes) {
  std::optional<ZipReader> zip = ZipReader::open(bytes);
  if (!zip) return std::nullopt;
  std::string text;
  for (const std::string& name : zip->entry_names()) {
    if (!holds_text(name)) continue;
    std::optional<std::string> xml = zip->read(name);
    if (!xml || !is_valid_utf8(*xml)) return std::nullopt;
    std::string part = std::move(*xml);
    for (const auto& [from, to] : kBreaks) part = replace_all(part, from, to);
    text += strip_markup(part);
    text.push_back('\n');
    if (text.size() - 1 > kExtractedTextCap) break;
  }
  return tidy_text(text);
}

}  // namespace fenx
