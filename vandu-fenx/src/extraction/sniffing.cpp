/*
 * Decides what a file is from its bytes alone. sniff_kind asks sniff_mime for a magic-byte type.
 * With none, it treats the bytes as text when they are marked UTF-16 or are valid UTF-8 without a
 * NUL, and as unknown binary otherwise. A ZIP type is first refined by its entry names. The type
 * is then tried in order: image, PDF, the archive table, the office table, a text type with valid
 * UTF-8 bytes, and finally binary. PDF, archive, office and binary results carry one stage A-file
 * signal built from a KindVote; images and text carry none.
 */
#include "extraction/sniffing.h"

#include <array>

#include "extraction/mime_sniffer.h"
#include "extraction/text_encoding.h"
#include "extraction/zip_reader.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

constexpr std::string_view kMimeZip = "application/zip";
constexpr std::string_view kMimeText = "text/plain";

// An OOXML document is a ZIP whose entries say which application wrote it.
std::string refine_zip_mime(std::string_view bytes) {
  std::optional<ZipReader> zip = ZipReader::open(bytes);
  // An archive that cannot be opened stays plain ZIP rather than failing the sniff.
  if (!zip) return std::string(kMimeZip);
  bool word = false;
  bool workbook = false;
  bool presentation = false;
  // Every name is read before deciding, so a Word body wins over a workbook, and a workbook over a
  // presentation, whatever their order in the archive. The presentation test is a prefix match.
  for (const std::string& name : zip->entry_names()) {
    word = word || name == "word/document.xml";
    workbook = workbook || name == "xl/workbook.xml";
    presentation = presentation || name.starts_with("ppt/presentation.xml");
  }
  if (word) return std::string(kMimeDocx);
  if (workbook) return std::string(kMimeXlsx);
  if (presentation) return std::string(kMimePptx);
  return std::string(kMimeZip);
}

// "application/zip" is listed here, so a ZIP that no entry name refined becomes an archive.
constexpr auto kArchiveMimes = std::to_array<std::string_view>(
    {"application/zip", "application/gzip", "application/zstd", "application/x-xz", "application/x-tar",
     "application/vnd.rar", "application/x-bzip2", "application/x-7z-compressed"});

constexpr auto kOfficeMimes =
    std::to_array<std::string_view>({"application/msword", kMimeDocx, kMimeXlsx, kMimePptx});

template <size_t N>
bool listed(const std::array<std::string_view, N>& table, std::string_view mime) {
  for (std::string_view entry : table) {
    if (entry == mime) return true;
  }
  return false;
}

// The kind, plus the one signal that comes with it: category, score and note.
struct KindVote {
  FileKind kind;
  std::string_view category;
  float score;
  std::string_view note;
};

constexpr KindVote kPdfVote{FileKind::Pdf, "file_pdf", 0.9f, "magic:pdf"};
constexpr KindVote kArchiveVote{FileKind::Archive, "file_archive", 0.9f, "magic:archive"};
constexpr KindVote kOfficeVote{FileKind::Office, "file_office", 0.9f, "magic:office"};
constexpr KindVote kBinaryVote{FileKind::Binary, "file_binary", 0.9f, "magic:binary"};
// Scored below the other votes, since no magic matched at all.
constexpr KindVote kUnknownBinaryVote{FileKind::Binary, "file_binary", 0.7f, "magic:unknown_binary"};

SniffResult with_vote(const KindVote& vote, std::optional<std::string> mime) {
  SniffResult result;
  result.kind = vote.kind;
  result.mime = std::move(mime);
  result.signals.push_back(make_signal(vote.category, vote.score, Stage::a_file, vote.note));
  return result;
}

SniffResult without_vote(FileKind kind, std::string mime) {
  SniffResult result;
  result.kind = kind;
  result.mime = std::move(mime);
  return result;
}

}  // namespace

SniffResult sniff_kind(std::string_view bytes) {
  std::optional<std::string> mime = sniff_mime(bytes);
  if (!mime) {
    // Converted to UTF-8 by the text road (decode_file_text).
    if (utf16_text_order(bytes)) return without_vote(FileKind::Text, std::string(kMimeText));
    // A NUL byte counts as binary even though UTF-8 allows it.
    bool binary = bytes.find('\0') != std::string_view::npos || !is_valid_utf8(bytes);
    if (binary) return with_vote(kUnknownBinaryVote, std::nullopt);
    return without_vote(FileKind::Text, std::string(kMimeText));
  }
  // Refined before the table lookups, so an OOXML file meets the office table, not the archive
  // one.
  if (*mime == kMimeZip) mime = refine_zip_mime(bytes);
  if (mime->starts_with("image/")) return without_vote(FileKind::Image, std::move(*mime));
  if (*mime == "application/pdf") return with_vote(kPdfVote, std::move(mime));
  if (listed(kArchiveMimes, *mime)) return with_vote(kArchiveVote, std::move(mime));
  if (listed(kOfficeMimes, *mime)) return with_vote(kOfficeVote, std::move(mime));
  // A text type whose bytes are not valid UTF-8 falls through to the binary vote and keeps its
  // MIME type.
  if (mime->starts_with("text/") && is_valid_utf8(bytes))
    return without_vote(FileKind::Text, std::move(*mime));
  return with_vote(kBinaryVote, std::move(mime));
}

}  // namespace fenx
