/*
 * Finds the EXIF block inside a JPEG, PNG, WebP or TIFF file held in memory and parses it with
 * libexif. find_exif_block picks a container walker by the leading magic bytes, and each walker
 * returns the block so that it starts with the six-byte EXIF header. ExifData::read passes that
 * block to libexif and keeps the parsed data in Parsed, whose destructor releases it. The lookups
 * then read either directory 0 or the EXIF sub-directory of that data.
 */
#include "image/exif_reader.h"

#include <libexif/exif-data.h>

#include <climits>

#include "util/byte_order.h"

namespace fenx {

namespace {

// The length is given explicitly because the two zero bytes would otherwise end the literal early.
constexpr std::string_view kExifHeader("Exif\0\0", 6);
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";

// APP1 segments before the first scan; the first that holds EXIF wins.
std::optional<std::string> jpeg_exif(std::string_view b) {
  // Starts just past the FF D8 start-of-image marker, which find_exif_block has already matched.
  size_t pos = 2;
  while (pos + 4 <= b.size()) {
    if (byte_at(b, pos) != 0xFF) return std::nullopt;
    uint8_t marker = byte_at(b, pos + 1);
    if (marker == 0xFF) {
      ++pos;  // fill byte
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end of image, start of scan
    // TEM (0x01) and RST0 to RST7 are bare two-byte markers with no length field.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker. For example, length 16 gives a
    // 14-byte payload at pos + 4, and the next marker at pos + 18.
    const size_t length = be16_at(b, pos + 2);
    // A length under 2 would put the payload before its own length field.
    if (length < 2 || pos + 2 + length > b.size()) return std::nullopt;
    std::string_view payload = b.substr(pos + 4, length - 2);
    if (marker == 0xE1 && payload.starts_with(kExifHeader)) return std::string(payload);
    pos += 2 + length;
  }
  return std::nullopt;
}

std::optional<std::string> png_exif(std::string_view b) {
  size_t pos = kPngSignature.size();
  while (pos + 12 <= b.size()) {
    const size_t length = be32_at(b, pos);
    std::string_view type = b.substr(pos + 4, 4);
    // Each chunk has 4 length bytes, 4 type bytes, the data and a 4-byte CRC. The loop guard makes
    // pos + 12 <= size, so the subtraction cannot wrap.
    if (length > b.size() - pos - 12) return std::nullopt;
    if (type == "eXIf") {
      std::string_view payload = b.substr(pos + 8, length);
      if (payload.starts_with(kExifHeader)) return std::string(payload);
      // The eXIf chunk may hold the TIFF data without the prefix, so the prefix is added to give
      // every result the same shape.
      return std::string(kExifHeader) + std::string(payload);
    }
    // The chunk may come before or after the image data.
    if (type == "IEND") return std::nullopt;
    pos += 12 + length;
  }
  return std::nullopt;
}

std::optional<std::string> webp_exif(std::string_view b) {
  // Skips the 12-byte RIFF header: "RIFF", the size and "WEBP".
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    std::string_view type = b.substr(pos, 4);
    const size_t length = le32_at(b, pos + 4);
    if (length > b.size() - pos - 8) return std::nullopt;
    if (type == "EXIF") {
      std::string_view payload = b.substr(pos + 8, length);
      if (payload.starts_with(kExifHeader)) return std::string(payload);
      return std::string(kExifHeader) + std::string(payload);
    }
    // For example, a 5-byte chunk advances pos by 14.
    pos += 8 + length + (length & 1);  // chunks are padded to even sizes
  }
  return std::nullopt;
}

// A TIFF file's first directory is the primary image's EXIF directory.
std::optional<std::string> tiff_exif(std::string_view b) { return std::string(kExifHeader) + std::string(b); }

// A byte-order mark ("II" little-endian, "MM" big-endian) followed by 42 in that byte order.
bool starts_with_tiff(std::string_view b) {
  return b.starts_with(std::string_view("II*\0", 4)) || b.starts_with(std::string_view("MM\0*", 4));
}

}  // namespace

std::optional<std::string> find_exif_block(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xD8")) return jpeg_exif(bytes);
  if (bytes.starts_with(kPngSignature)) return png_exif(bytes);
  // The size check comes first because substr throws when its start lies past the end.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
    return webp_exif(bytes);
  if (starts_with_tiff(bytes)) return tiff_exif(bytes);
  return std::nullopt;
}

// Owns the libexif data; the reference is dropped only if allocation succeeded.
struct ExifData::Parsed {
  ::ExifData* data = nullptr;
  ~Parsed() {
    if (data != nullptr) exif_data_unref(data);
  }
};

std::optional<ExifData> ExifData::read(std::string_view bytes) {
  std::optional<std::string> block = find_exif_block(bytes);
  // libexif takes the length as an unsigned int, so larger blocks are refused.
  if (!block || block->size() > static_cast<size_t>(UINT_MAX)) return std::nullopt;
  auto parsed = std::make_unique<Parsed>();
  parsed->data = exif_data_new();
  if (parsed->data == nullptr) return std::nullopt;
  // Read the tags as stored: following the standard would add the mandatory
  // tags with default values and drop unknown ones.
  exif_data_unset_option(parsed->data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_unset_option(parsed->data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  // No status is checked after loading, so a block libexif cannot make sense of still yields an
  // ExifData.
  exif_data_load_data(parsed->data, reinterpret_cast<const unsigned char*>(block->data()),
                      static_cast<unsigned int>(block->size()));
  return ExifData(std::move(parsed));
}

// Defined here, where Parsed is complete, because unique_ptr needs the full type to destroy it.
ExifData::ExifData(std::unique_ptr<Parsed> parsed) : parsed_(std::move(parsed)) {}
ExifData::ExifData(ExifData&&) noexcept = default;
ExifData& ExifData::operator=(ExifData&&) noexcept = default;
ExifData::~ExifData() = default;

bool ExifData::has_tag(ExifDirectory directory, uint16_t tag) const {
  // Any directory other than primary maps to the EXIF sub-directory.
  ExifIfd ifd = directory == ExifDirectory::primary ? EXIF_IFD_0 : EXIF_IFD_EXIF;
  ExifContent* content = parsed_->data->ifd[ifd];
  return content != nullptr && exif_content_get_entry(content, static_cast<ExifTag>(tag)) != nullptr;
}

std::optional<uint16_t> ExifData::short_value(ExifDirectory directory, uint16_t tag) const {
  ExifIfd ifd = directory == ExifDirectory::primary ? EXIF_IFD_0 : EXIF_IFD_EXIF;
  ExifContent* content = parsed_->data->ifd[ifd];
  if (content == nullptr) return std::nullopt;
  ExifEntry* entry = exif_content_get_entry(content, static_cast<ExifTag>(tag));
  // The type and size are checked before two bytes are read from the entry.
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2 ||
      entry->data == nullptr)
    return std::nullopt;
  // The value is decoded in the byte order the block itself declares.
  return exif_get_short(entry->data, exif_data_get_byte_order(parsed_->data));
}

}  // namespace fenx
