#include "extraction/office_text.h"

#include <cstdint>

#include "extraction/tidy_text.h"
#include "extraction/xml_text.h"
#include "extraction/zip_reader.h"

namespace fenx {

namespace {

constexpr std::string_view kWordBody = "word/document.xml";
constexpr std::string_view kSharedStrings = "xl/sharedStrings.xml";
constexpr std::string_view kSlidePrefix = "ppt/slides/slide";
constexpr std::string_view kSlideSuffix = ".xml";

// Text past this many bytes is more than the tidied text keeps (a line that
// crosses the cap is cut at kExtractedTextLimit), with room for the blanks
// that tidying removes: reading stops here.
constexpr size_t kEnoughRawText = 2 * kExtractedTextLimit;

// The document's own bound stops every read, whatever size an entry claims.
constexpr size_t kNoEntryBound = SIZE_MAX;

bool holds_text(std::string_view name) {
  if (name == kWordBody || name == kSharedStrings) return true;
  return name.size() >= kSlidePrefix.size() + kSlideSuffix.size() && name.starts_with(kSlidePrefix) &&
         name.ends_with(kSlideSuffix);
}

}  // namespace

std::optional<std::string> office_text(std::string_view bytes) {
  std::optional<ZipReader> zip = ZipReader::open(bytes);
  if (!zip) return std::nullopt;
  XmlTextReader reader;
  size_t inflated = 0;
  bool bad_part = false;
  bool done = false;
  for (const std::string& name : zip->entry_names()) {
    if (!holds_text(name)) continue;
    // Every piece is read as it is inflated, so a part never sits in memory
    // whole; the document's parts together inflate to kMaxDocumentInflatedBytes
    // at most, whatever the archive claims.
    const ZipReader::StreamEnd end = zip->stream(name, kNoEntryBound, [&](std::string_view piece) {
      inflated += piece.size();
      if (!reader.feed(piece)) {
        bad_part = true;
        return false;
      }
      done = reader.text().size() > kEnoughRawText || inflated >= kMaxDocumentInflatedBytes;
      return !done;
    });
    if (bad_part || end == ZipReader::StreamEnd::failed) return std::nullopt;
    if (end == ZipReader::StreamEnd::complete && !reader.end_part()) return std::nullopt;
    if (done) break;
    // Past the cap after a whole part: the parts after it are not read.
    if (reader.text().size() > kExtractedTextCap + 1) break;
  }
  return tidy_text(reader.text());
}

}  // namespace fenx
