#pragma once
// EXIF metadata of an image file held in memory: JPEG APP1 segments, the PNG
// eXIf chunk, the WebP EXIF chunk and the first directory of a TIFF file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fenx {

// The directory a tag lives in, within the primary image.
enum class ExifDirectory { primary, exif };

// The raw EXIF block of the file, starting with "Exif\0\0", or nothing when
// the container holds none.
std::optional<std::string> find_exif_block(std::string_view bytes);

class ExifData {
 public:
  // Nothing when the file has no EXIF block or it cannot be parsed.
  static std::optional<ExifData> read(std::string_view bytes);

  ExifData(ExifData&&) noexcept;
  ExifData& operator=(ExifData&&) noexcept;
  ~ExifData();

  bool has_tag(ExifDirectory directory, uint16_t tag) const;

  // The first value of a SHORT tag, or nothing when the tag is absent or of
  // another type.
  std::optional<uint16_t> short_value(ExifDirectory directory, uint16_t tag) const;

 private:
  struct Parsed;
  explicit ExifData(std::unique_ptr<Parsed> parsed);
  std::unique_ptr<Parsed> parsed_;
};

}  // namespace fenx
