/*
 * Table-driven tests of sniff_kind, which gives a kind, a MIME type and either no signal or
 * exactly one file-stage signal. Further tests cover sniff_mime on image formats and on texts that
 * begin with a magic word, and reading the directory of a compound file. Each SniffCase names its
 * expected kind, MIME type and signal. The table pairs look-alike inputs, such as text starting
 * with a format's magic word, so that the sniffer must check more than the first bytes.
 */
#include "extraction/sniffing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "../fixtures/compound_fixtures.h"
#include "../fixtures/document_fixtures.h"
#include "extraction/compound_file.h"
#include "extraction/mime_sniffer.h"

namespace fenx {
namespace {

using fixtures::stored;

// A nullptr category means no signal is expected; score and note are then unused.
struct SniffCase {
  const char* name;
  std::string bytes;
  FileKind kind;
  std::optional<std::string> mime;
  const char* category;  // nullptr: no signal
  float score;
  const char* note;
};

// The four ELF magic bytes, then 64-bit class, little-endian and version 1, zero-padded to the
// 64-byte ELF64 header.
std::string elf_header() {
  return std::string(
             "\x7F"
             "ELF\x02\x01\x01",
             7) +
         std::string(57, '\0');
}

// Reads a test data file whole, in binary mode.
std::string data_file(const std::string& name) {
  std::ifstream in(std::string(FENX_TEST_DATA_DIR) + "/text_encodings/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Text cases are plain text with no signal.
SniffCase text_case(const char* name, std::string bytes) {
  return {name, std::move(bytes), FileKind::Text, "text/plain", nullptr, 0, nullptr};
}

// Audio cases are binary, with one file_binary signal at 0.9 and the note magic:binary.
SniffCase audio_case(const char* name, std::string bytes, const char* mime) {
  return {name, std::move(bytes), FileKind::Binary, mime, "file_binary", 0.9f, "magic:binary"};
}

std::vector<SniffCase> sniff_cases() {
  const std::string docx_mime(kMimeDocx);
  // Notable rows: a truncated GIF is still an image. A lone NUL byte or bytes that are not UTF-8
  // give binary with no MIME type, at the lower score 0.7. For zips, only top-level entry names
  // decide: word plus workbook gives the Word type, presentation.xml.bak still counts as a
  // presentation, and a word folder inside a subfolder leaves a plain archive. Legacy Word is
  // office, while legacy Excel and PowerPoint are binary with their own types. RTF is text only
  // when it is UTF-8.
  return {
      text_case("utf-16le text with a mark", data_file("man-db-thanks.utf16le.txt")),
      text_case("utf-16be text with a mark", data_file("man-db-thanks.utf16be.txt")),
      // Texts that begin with a format's magic word.
      text_case("text starting GIF89a", "GIF89a is an image format"),
      text_case("text starting GIF87a", "GIF87a came first, in 1987.\n"),
      text_case("text starting ID3", "ID3 tags hold the title of a song"),
      text_case("text starting OggS", "OggS marks the start of every Ogg page"),
      text_case("text starting fLaC", "fLaC: the first four bytes of a FLAC stream"),
      text_case("text starting qoif", "qoif is the magic of the Quite OK Image Format"),
      text_case("text starting farbfeld", "farbfeld is a lossless image format"),
      text_case("text starting DDS", "DDS files hold DirectX textures"),
      {"truncated gif", std::string("GIF89a\x04\0\x03", 9), FileKind::Image, "image/gif", nullptr, 0,
       nullptr},
      audio_case("ogg page", "OggS" + std::string(1, '\0') + "\x02" + std::string(40, '\0'), "audio/ogg"),
      audio_case("flac stream", "fLaC\x80" + std::string("\0\0\x22", 3) + std::string(34, '\0'),
                 "audio/x-flac"),
      audio_case("damaged flac", "fLaC\x07\xFF" + std::string(10, '\0'), "audio/x-flac"),
      // Binary data that starts like a UTF-16 mark is no text: here its
      // bytes make an MPEG audio frame header, and its units hold more
      // flaws (two U+0000) than a text may.
      audio_case("mark before NUL units",
                 std::string("\xFF\xFE"
                             "ab\0\0cd\0\0",
                             10),
                 "audio/mpeg"),
      {"empty", "", FileKind::Text, "text/plain", nullptr, 0, nullptr},
      {"plain text", "Meeting notes: buy milk.\n", FileKind::Text, "text/plain", nullptr, 0, nullptr},
      {"json", R"({"key": [1, 2, 3], "name": "value"})", FileKind::Text, "text/plain", nullptr, 0, nullptr},
      {"source code", "#include <stdio.h>\nint main() { return 0; }\n", FileKind::Text, "text/plain", nullptr,
       0, nullptr},
      {"html", "<!doctype html><html><body>hi</body></html>", FileKind::Text, "text/plain", nullptr, 0,
       nullptr},
      {"text that starts like a bitmap", "P3 is the third priority\n", FileKind::Text, "text/plain", nullptr,
       0, nullptr},
      {"text that starts like a bmp", "BM is a brand", FileKind::Text, "text/plain", nullptr, 0, nullptr},
      {"one nul byte", std::string("abc\0def", 7), FileKind::Binary, std::nullopt, "file_binary", 0.7f,
       "magic:unknown_binary"},
      {"not utf-8", "caf\xE9 cr\xE8me", FileKind::Binary, std::nullopt, "file_binary", 0.7f,
       "magic:unknown_binary"},
      {"pdf", fixtures::pdf({{"hello"}}), FileKind::Pdf, "application/pdf", "file_pdf", 0.9f, "magic:pdf"},
      {"zip without office entries", fixtures::build_zip({stored("notes.txt", "hello")}), FileKind::Archive,
       "application/zip", "file_archive", 0.9f, "magic:archive"},
      {"unreadable zip", "PK\3\4 truncated archive", FileKind::Archive, "application/zip", "file_archive",
       0.9f, "magic:archive"},
      {"word and workbook entries",
       fixtures::build_zip({stored("xl/workbook.xml", "<w/>"), stored("word/document.xml", "<d/>")}),
       FileKind::Office, docx_mime, "file_office", 0.9f, "magic:office"},
      {"workbook entry", fixtures::build_zip({stored("xl/workbook.xml", "<w/>")}), FileKind::Office,
       std::string(kMimeXlsx), "file_office", 0.9f, "magic:office"},
      {"presentation entry", fixtures::build_zip({stored("ppt/presentation.xml.bak", "<p/>")}),
       FileKind::Office, std::string(kMimePptx), "file_office", 0.9f, "magic:office"},
      {"word entry in a subfolder", fixtures::build_zip({stored("old/word/document.xml", "<d/>")}),
       FileKind::Archive, "application/zip", "file_archive", 0.9f, "magic:archive"},
      {"legacy word", fixtures::compound_file({"CompObj", "WordDocument", "1Table"}), FileKind::Office,
       "application/msword", "file_office", 0.9f, "magic:office"},
      {"legacy excel", fixtures::compound_file({"Workbook", "SummaryInformation"}), FileKind::Binary,
       "application/vnd.ms-excel", "file_binary", 0.9f, "magic:binary"},
      {"legacy powerpoint", fixtures::compound_file({"Current User", "PowerPoint Document"}),
       FileKind::Binary, "application/vnd.ms-powerpoint", "file_binary", 0.9f, "magic:binary"},
      {"png", fixtures::png(4, 3), FileKind::Image, "image/png", nullptr, 0, nullptr},
      {"jpeg", fixtures::jpeg(4, 3), FileKind::Image, "image/jpeg", nullptr, 0, nullptr},
      {"gzip", std::string("\x1F\x8B\x08\0\0\0\0\0", 8), FileKind::Archive, "application/gzip",
       "file_archive", 0.9f, "magic:archive"},
      {"tar", std::string(257, '\0') + "ustar" + std::string(250, '\0'), FileKind::Archive,
       "application/x-tar", "file_archive", 0.9f, "magic:archive"},
      {"rtf", "{\\rtf1\\ansi Hello}", FileKind::Text, "text/rtf", nullptr, 0, nullptr},
      {"rtf not utf-8", "{\\rtf1\\ansi caf\xE9}", FileKind::Binary, "text/rtf", "file_binary", 0.9f,
       "magic:binary"},
      {"executable", elf_header(), FileKind::Binary, "application/x-executable", "file_binary", 0.9f,
       "magic:binary"},
      {"audio", "ID3\x03" + std::string(20, '\0'), FileKind::Binary, "audio/mpeg", "file_binary", 0.9f,
       "magic:binary"},
      {"video",
       std::string("\0\0\0\x18"
                   "ftypisom",
                   12) +
           std::string(12, '\0'),
       FileKind::Binary, "video/mp4", "file_binary", 0.9f, "magic:binary"},
      {"font", std::string("\0\1\0\0\0\x0A", 6) + std::string(20, '\0'), FileKind::Binary, "font/ttf",
       "file_binary", 0.9f, "magic:binary"},
  };
}

TEST(SniffKind, TableOfContents) {
  for (const SniffCase& c : sniff_cases()) {
    SCOPED_TRACE(c.name);
    SniffResult result = sniff_kind(c.bytes);
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_EQ(result.mime, c.mime);
    // Cases without a category must produce no signal at all. The others produce exactly one,
    // always at stage a_file.
    if (c.category == nullptr) {
      EXPECT_TRUE(result.signals.empty());
      continue;
    }
    ASSERT_EQ(result.signals.size(), 1u);
    EXPECT_EQ(result.signals[0].category, c.category);
    EXPECT_FLOAT_EQ(result.signals[0].score, c.score);
    EXPECT_EQ(result.signals[0].note, c.note);
    EXPECT_EQ(result.signals[0].stage, Stage::a_file);
  }
}

TEST(SniffMime, KnowsEveryDecodableImageFormat) {
  for (const auto& sample : fixtures::all_formats()) {
    SCOPED_TRACE(sample.name);
    // Each format sample is made at 8 by 6 pixels, and any image/ type is accepted.
    std::optional<std::string> mime = sniff_mime(sample.make(8, 6));
    ASSERT_TRUE(mime.has_value());
    EXPECT_TRUE(mime->starts_with("image/")) << *mime;
  }
}

TEST(SniffMime, AMagicWordAtTheStartOfATextIsNoFormat) {
  for (const char* text : {"GIF89a is an image format", "ID3 tag", "OggS page", "fLaC stream", "qoif image",
                           "farbfeld image", "DDS texture"}) {
    // A magic word followed by ordinary text gives no MIME type.
    EXPECT_EQ(sniff_mime(text), std::nullopt) << text;
  }
  // What a UTF-16 mark and a capital letter would be to an audio sniffer.
  EXPECT_EQ(sniff_mime(data_file("man-db-thanks.utf16le.txt")), std::nullopt);
}

TEST(CompoundFile, FollowsTheDirectoryChainAcrossSectors) {
  // With the root entry, nine entries need three directory sectors.
  std::vector<std::string> streams = {"a", "b", "c", "d", "e", "f", "g", "Workbook"};
  std::string bytes = fixtures::compound_file(streams);
  // Names come back in directory order, and the Workbook stream makes the file sniff as Excel.
  EXPECT_EQ(compound_file_entry_names(bytes), streams);
  EXPECT_EQ(sniff_mime(bytes), "application/vnd.ms-excel");
}

TEST(CompoundFile, LoopingOrTruncatedChainsEnd) {
  std::string bytes = fixtures::compound_file({"WordDocument", "x", "y", "z", "w"});
  // Point the second directory sector back at the first.
  std::string looping = bytes;
  looping[512 + 8] = '\1';
  looping[512 + 9] = looping[512 + 10] = looping[512 + 11] = '\0';
  // A directory chain that loops still yields the names found, rather than nothing.
  EXPECT_FALSE(compound_file_entry_names(looping).empty());
  // With only 600 bytes, the directory cannot be read, so no names come back.
  EXPECT_TRUE(compound_file_entry_names(bytes.substr(0, 600)).empty());
  // The header sector alone is still recognized, but only as generic OLE storage.
  EXPECT_EQ(sniff_mime(bytes.substr(0, 512)), "application/x-ole-storage");
}

}  // namespace
}  // namespace fenx
