#include "extraction/mime_sniffer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "extraction/compound_file.h"
#include "extraction/text_encoding.h"
#include "util/byte_order.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

using namespace std::string_view_literals;

bool has_at(std::string_view bytes, size_t offset, std::string_view magic) {
  return bytes.size() >= offset + magic.size() && bytes.substr(offset, magic.size()) == magic;
}

// ---- checks for signatures too short to trust on their own ----

bool bmp_header(std::string_view b) {
  if (b.size() < 18) return false;
  static constexpr auto kInfoSizes = std::to_array<uint32_t>({12, 40, 52, 56, 64, 108, 124});
  return std::find(kInfoSizes.begin(), kInfoSizes.end(), le32_at(b, 14)) != kInfoSizes.end();
}

bool ico_header(std::string_view b) {
  if (b.size() < 22) return false;
  uint16_t count = le16_at(b, 4);
  if (count == 0 || b.size() < 6 + 16 * size_t{count}) return false;
  uint16_t planes = le16_at(b, 10);
  uint16_t bits = le16_at(b, 12);
  static constexpr auto kBits = std::to_array<uint16_t>({0, 1, 4, 8, 16, 24, 32});
  return b[9] == 0 && planes <= 1 && std::find(kBits.begin(), kBits.end(), bits) != kBits.end() &&
         le32_at(b, 14) > 0 && le32_at(b, 18) >= 6 + 16 * size_t{count};
}

// "P1".."P7", then white space and comments, then a width and a height: enough
// that a text note which happens to start with "P3" is not taken for an image.
bool pnm_header(std::string_view b) {
  if (b.size() < 3 || b[0] != 'P' || b[1] < '1' || b[1] > '7') return false;
  if (b[1] == '7') return has_at(b, 2, "\n"sv);
  size_t i = 2;
  int numbers = 0;
  while (numbers < 2) {
    size_t start = i;
    while (i < b.size()) {
      if (b[i] == '#') {
        while (i < b.size() && b[i] != '\n') ++i;
      } else if (std::isspace(static_cast<unsigned char>(b[i]))) {
        ++i;
      } else {
        break;
      }
    }
    if (i == start || i >= b.size() || !std::isdigit(static_cast<unsigned char>(b[i]))) return false;
    while (i < b.size() && std::isdigit(static_cast<unsigned char>(b[i]))) ++i;
    ++numbers;
  }
  return i < b.size() && std::isspace(static_cast<unsigned char>(b[i]));
}

std::string_view pnm_mime(char kind) {
  switch (kind) {
    case '1':
    case '4':
      return "image/x-portable-bitmap";
    case '2':
    case '5':
      return "image/x-portable-graymap";
    case '3':
    case '6':
      return "image/x-portable-pixmap";
    default:
      return "image/x-portable-arbitrarymap";
  }
}

// TGA has no magic number; the header's fields must be consistent with each
// other and with the file's length. A text never passes: its second byte would
// have to be 0 or 1.
bool tga_header(std::string_view b) {
  constexpr size_t kHeader = 18;
  if (b.size() < kHeader) return false;
  uint8_t colormap_type = byte_at(b, 1);
  uint8_t image_type = byte_at(b, 2);
  uint16_t colormap_length = le16_at(b, 5);
  uint8_t colormap_bits = byte_at(b, 7);
  uint16_t width = le16_at(b, 12);
  uint16_t height = le16_at(b, 14);
  uint8_t bits = byte_at(b, 16);
  if (colormap_type > 1 || width == 0 || height == 0 || (byte_at(b, 17) & 0xC0) != 0) return false;
  bool mapped = image_type == 1 || image_type == 9;
  bool truecolor = image_type == 2 || image_type == 10;
  bool gray = image_type == 3 || image_type == 11;
  if (mapped) {
    if (colormap_type != 1 || colormap_length == 0 || (bits != 8 && bits != 16)) return false;
    if (colormap_bits != 15 && colormap_bits != 16 && colormap_bits != 24 && colormap_bits != 32)
      return false;
  } else if (truecolor) {
    if (bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
  } else if (gray) {
    if (bits != 8 && bits != 16) return false;
  } else {
    return false;
  }
  if (colormap_type == 0 && (colormap_length != 0 || colormap_bits != 0)) return false;
  size_t colormap_bytes = colormap_type == 1 ? size_t{colormap_length} * ((colormap_bits + 7) / 8) : 0;
  size_t start = kHeader + byte_at(b, 0) + colormap_bytes;
  bool compressed = image_type >= 9;
  size_t pixel_bytes = size_t{width} * height * ((bits + 7) / 8);
  return compressed ? b.size() > start : b.size() >= start + pixel_bytes;
}

bool pe_header(std::string_view b) {
  if (b.size() < 0x40) return false;
  uint32_t pe = le32_at(b, 0x3C);
  return has_at(b, pe, "PE\0\0"sv);
}

bool bzip2_header(std::string_view b) {
  return b.size() >= 10 && b[3] >= '1' && b[3] <= '9' &&
         (has_at(b, 4, "\x31\x41\x59\x26\x53\x59"sv) || has_at(b, 4, "\x17\x72\x45\x38\x50\x90"sv));
}

bool mpeg_audio_frame(std::string_view b) {
  if (b.size() < 4) return false;
  uint8_t second = byte_at(b, 1);
  uint8_t third = byte_at(b, 2);
  bool sync = (second & 0xE0) == 0xE0;
  bool layer_known = (second & 0x06) != 0;
  bool rate_known = (third & 0xF0) != 0xF0 && (third & 0x0C) != 0x0C;
  return sync && layer_known && rate_known;
}

// ---- header checks for magics that a text may begin with ----
//
// "ID3", "OggS", "GIF89a" and the like are plain words, so a note that starts
// with one is no audio file or image. These checks read the fields that the
// format puts right after its magic.

// ID3v2: major version 2 to 4, a revision, flags, and a size of four
// seven-bit bytes.
bool id3_header(std::string_view b) {
  constexpr size_t kHeader = 10;
  if (b.size() < kHeader) return false;
  const uint8_t major = byte_at(b, 3);
  if (major < 2 || major > 4 || byte_at(b, 4) == 0xFF) return false;
  for (size_t i = 6; i < kHeader; ++i) {
    if ((byte_at(b, i) & 0x80) != 0) return false;
  }
  return true;
}

// An Ogg page: stream structure version 0 and header-type flags below 8.
bool ogg_page(std::string_view b) {
  constexpr size_t kPageHeader = 27;
  return b.size() >= kPageHeader && b[4] == '\0' && byte_at(b, 5) < 8;
}

// FLAC: the first metadata block is STREAMINFO, 34 bytes long.
bool flac_stream(std::string_view b) {
  constexpr std::string_view kStreamInfoLength = "\0\0\x22"sv;
  return b.size() >= 8 && (byte_at(b, 4) & 0x7F) == 0 && has_at(b, 5, kStreamInfoLength);
}

// GIF: the screen descriptor and its colour table are followed by an
// extension, an image descriptor or the trailer.
bool gif_header(std::string_view b) {
  constexpr size_t kScreenEnd = 13;
  if (b.size() <= kScreenEnd) return false;
  const uint8_t packed = byte_at(b, 10);
  const size_t table = (packed & 0x80) != 0 ? size_t{3} << ((packed & 0x07) + 1) : 0;
  if (b.size() <= kScreenEnd + table) return false;
  const char next = b[kScreenEnd + table];
  return next == '!' || next == ',' || next == ';';
}

// QOI: width and height not zero, 3 or 4 channels, colour space 0 or 1.
bool qoi_header(std::string_view b) {
  constexpr size_t kHeader = 14;
  if (b.size() < kHeader || be32_at(b, 4) == 0 || be32_at(b, 8) == 0) return false;
  return (b[12] == 3 || b[12] == 4) && (b[13] == 0 || b[13] == 1);
}

// Farbfeld has no compression: the size follows from width and height.
bool farbfeld_header(std::string_view b) {
  constexpr size_t kHeader = 16;
  constexpr uint64_t kPixelBytes = 8;
  if (b.size() < kHeader) return false;
  const uint64_t pixels = uint64_t{be32_at(b, 8)} * be32_at(b, 12);
  return pixels != 0 && pixels * kPixelBytes == b.size() - kHeader;
}

// DDS: a 124-byte header whose pixel-format block is 32 bytes long.
bool dds_header(std::string_view b) {
  constexpr size_t kHeaderEnd = 128;
  constexpr uint32_t kHeaderSize = 124;
  constexpr uint32_t kPixelFormatSize = 32;
  return b.size() >= kHeaderEnd && le32_at(b, 4) == kHeaderSize && le32_at(b, 76) == kPixelFormatSize;
}

// A magic that a text may start with counts only when its header checks
// out, or when the content could not be a text anyway.
bool reads_as_text(std::string_view b) { return b.find('\0') == std::string_view::npos && is_valid_utf8(b); }

std::optional<std::string> riff_mime(std::string_view b) {
  if (has_at(b, 8, "WEBP"sv)) return "image/webp";
  if (has_at(b, 8, "WAVE"sv)) return "audio/x-wav";
  if (has_at(b, 8, "AVI "sv)) return "video/x-msvideo";
  return std::nullopt;
}

// ISO base media files: the brand after "ftyp" names the format.
std::optional<std::string> ftyp_mime(std::string_view b) {
  if (!has_at(b, 4, "ftyp"sv) || b.size() < 12) return std::nullopt;
  std::string_view brand = b.substr(8, 4);
  struct Brand {
    std::string_view brand;
    std::string_view mime;
  };
  static constexpr auto kBrands = std::to_array<Brand>({
      {"avif", "image/avif"},
      {"avis", "image/avif"},
      {"heic", "image/heic"},
      {"heix", "image/heic"},
      {"mif1", "image/heif"},
      {"msf1", "image/heif"},
      {"M4A ", "audio/mp4"},
      {"M4B ", "audio/mp4"},
      {"qt  ", "video/quicktime"},
      {"3gp4", "video/3gpp"},
      {"3gp5", "video/3gpp"},
      {"isom", "video/mp4"},
      {"iso2", "video/mp4"},
      {"mp41", "video/mp4"},
      {"mp42", "video/mp4"},
      {"avc1", "video/mp4"},
  });
  for (const Brand& known : kBrands) {
    if (brand == known.brand) return std::string(known.mime);
  }
  return "video/mp4";
}

std::string matroska_mime(std::string_view b) {
  std::string_view head = b.substr(0, std::min<size_t>(b.size(), 64));
  return head.find("webm") != std::string_view::npos ? "video/webm" : "video/x-matroska";
}

// Legacy office documents share one container; the directory's streams say
// which application wrote it.
std::string compound_file_mime(std::string_view b) {
  struct Stream {
    std::string_view name;
    std::string_view mime;
  };
  static constexpr auto kStreams = std::to_array<Stream>({
      {"WordDocument", "application/msword"},
      {"Workbook", "application/vnd.ms-excel"},
      {"Book", "application/vnd.ms-excel"},
      {"PowerPoint Document", "application/vnd.ms-powerpoint"},
  });
  std::vector<std::string> names = compound_file_entry_names(b);
  for (const Stream& stream : kStreams) {
    if (std::find(names.begin(), names.end(), stream.name) != names.end()) return std::string(stream.mime);
  }
  return "application/x-ole-storage";
}

struct Signature {
  size_t offset;
  std::string_view magic;
  std::string_view mime;
  bool (*confirm)(std::string_view) = nullptr;
  // When set, a failed check rules the format out only for content that
  // reads as text; damaged files of the format keep their type.
  bool yields_to_text = false;
};

// First match wins; longer and more specific magics come before shorter ones
// they could be confused with.
constexpr auto kSignatures = std::to_array<Signature>({
    {0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    {0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    {0, "GIF87a"sv, "image/gif", gif_header, true},
    {0, "GIF89a"sv, "image/gif", gif_header, true},
    {0, "II*\0"sv, "image/tiff"},
    {0, "MM\0*"sv, "image/tiff"},
    {0, "II+\0"sv, "image/tiff"},
    {0, "BM"sv, "image/bmp", bmp_header},
    {0, "\0\0\1\0"sv, "image/x-icon", ico_header},
    {0, "DDS "sv, "image/vnd.ms-dds", dds_header, true},
    {0, "#?RADIANCE\n"sv, "image/vnd.radiance"},
    {0, "#?RGBE\n"sv, "image/vnd.radiance"},
    {0, "\x76\x2F\x31\x01"sv, "image/x-exr"},
    {0, "farbfeld"sv, "image/x-farbfeld", farbfeld_header, true},
    {0, "qoif"sv, "image/qoi", qoi_header, true},
    {0, "\xFF\x0A"sv, "image/jxl"},
    {0, "\0\0\0\x0CJXL \r\n\x87\n"sv, "image/jxl"},
    {0, "8BPS"sv, "image/vnd.adobe.photoshop"},
    {0, "%PDF-"sv, "application/pdf"},
    {0, "PK\3\4"sv, "application/zip"},
    {0, "PK\5\6"sv, "application/zip"},
    {0, "PK\7\x08"sv, "application/zip"},
    {0, "\x1F\x8B"sv, "application/gzip"},
    {0, "\x28\xB5\x2F\xFD"sv, "application/zstd"},
    {0,
     "\xFD"
     "7zXZ\0"sv,
     "application/x-xz"},
    {257, "ustar"sv, "application/x-tar"},
    {0, "Rar!\x1A\x07"sv, "application/vnd.rar"},
    {0, "BZh"sv, "application/x-bzip2", bzip2_header},
    {0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    {0, "ID3"sv, "audio/mpeg", id3_header, true},
    {0, "fLaC"sv, "audio/x-flac", flac_stream, true},
    {0, "OggS"sv, "audio/ogg", ogg_page, true},
    {0, "MThd"sv, "audio/midi"},
    {0, "#!AMR"sv, "audio/amr"},
    {0, "\xFF"sv, "audio/mpeg", mpeg_audio_frame},
    {0, "FLV\x01"sv, "video/x-flv"},
    {0, "MZ"sv, "application/vnd.microsoft.portable-executable", pe_header},
    {0,
     "\x7F"
     "ELF"sv,
     "application/x-executable"},
    {0, "\xCF\xFA\xED\xFE"sv, "application/x-mach-binary"},
    {0, "\xCE\xFA\xED\xFE"sv, "application/x-mach-binary"},
    {0, "\0asm"sv, "application/wasm"},
    {0, "SQLite format 3\0"sv, "application/vnd.sqlite3"},
    {0, "wOFF"sv, "font/woff"},
    {0, "wOF2"sv, "font/woff2"},
    {0, "{\\rtf"sv, "text/rtf"},
});

struct LateSignature {
  std::string_view magic;
  std::string_view mime;
};

// Checked after the table: formats whose magic is a plain value other files
// may start with, or that need more than one field.
constexpr auto kLateSignatures = std::to_array<LateSignature>({
    {"\0\1\0\0\0"sv, "font/ttf"},
    {"OTTO"sv, "font/otf"},
    {"ttcf"sv, "font/collection"},
    {"\xCA\xFE\xBA\xBE"sv, "application/java-vm"},
    {"\0\0\1\xBA"sv, "video/mpeg"},
});

}  // namespace

std::optional<std::string> sniff_mime(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  // A UTF-16 text's mark, FF FE, would otherwise pass for an MPEG audio frame.
  if (utf16_text_order(bytes)) return std::nullopt;
  if (is_compound_file(bytes)) return compound_file_mime(bytes);
  if (has_at(bytes, 0, "RIFF"sv)) {
    if (auto mime = riff_mime(bytes)) return mime;
  }
  if (auto mime = ftyp_mime(bytes)) return mime;
  if (has_at(bytes, 0, "\x1A\x45\xDF\xA3"sv)) return matroska_mime(bytes);
  if (has_at(bytes, 0, "FORM"sv) && (has_at(bytes, 8, "AIFF"sv) || has_at(bytes, 8, "AIFC"sv))) {
    return "audio/x-aiff";
  }
  for (const Signature& signature : kSignatures) {
    if (!has_at(bytes, signature.offset, signature.magic)) continue;
    if (signature.confirm != nullptr && !signature.confirm(bytes)) {
      if (!signature.yields_to_text || reads_as_text(bytes)) continue;
    }
    return std::string(signature.mime);
  }
  if (pnm_header(bytes)) return std::string(pnm_mime(bytes[1]));
  for (const LateSignature& signature : kLateSignatures) {
    if (has_at(bytes, 0, signature.magic)) return std::string(signature.mime);
  }
  if (tga_header(bytes)) return "image/x-tga";
  return std::nullopt;
}

}  // namespace fenx
