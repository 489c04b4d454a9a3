/*
 * Tests that ExifData::read finds EXIF tags inside JPEG, PNG and WebP fixtures and inside a bare
 * TIFF block, returns nothing for files without EXIF, and survives truncated or corrupt blocks.
 * fixtures::exif_tiff builds each block from a primary-directory tag list and an EXIF-directory
 * tag list. has_tag asks about one named directory, so a tag placed in one directory must not show
 * up in the other.
 */
#include "image/exif_reader.h"

#include <gtest/gtest.h>

#include "../fixtures/image_fixtures.h"

namespace fenx {
namespace {

constexpr uint16_t kMake = 0x010F;
constexpr uint16_t kModel = 0x0110;
constexpr uint16_t kDateTimeOriginal = 0x9003;

TEST(ExifReader, ReadsTagsFromEveryContainer) {
  const std::string block =
      fixtures::exif_tiff({{kMake, "Acme Optics"}}, {{kDateTimeOriginal, "2024:05:01 10:00:00"}});
  const std::string files[] = {
      fixtures::jpeg_with_exif(8, 8, block),
      fixtures::png_with_exif(8, 8, block),
      fixtures::webp_with_exif(8, 8, block),
  };
  for (const std::string& file : files) {
    std::optional<ExifData> exif = ExifData::read(file);
    ASSERT_TRUE(exif.has_value());
    EXPECT_TRUE(exif->has_tag(ExifDirectory::primary, kMake));
    // Make was written and Model was not, so has_tag cannot simply report every tag as present.
    EXPECT_FALSE(exif->has_tag(ExifDirectory::primary, kModel));
    EXPECT_TRUE(exif->has_tag(ExifDirectory::exif, kDateTimeOriginal));
    // DateTimeOriginal sits only in the EXIF sub-directory, so the primary directory must not
    // report it.
    EXPECT_FALSE(exif->has_tag(ExifDirectory::primary, kDateTimeOriginal));
  }
}

TEST(ExifReader, TiffFilesAreTheirOwnExifData) {
  std::string tiff = fixtures::exif_tiff({{kModel, "Model Z"}}, {});
  std::optional<ExifData> exif = ExifData::read(tiff);
  ASSERT_TRUE(exif.has_value());
  EXPECT_TRUE(exif->has_tag(ExifDirectory::primary, kModel));
}

TEST(ExifReader, FilesWithoutExifHaveNone) {
  EXPECT_FALSE(ExifData::read(fixtures::png(4, 4)).has_value());
  EXPECT_FALSE(ExifData::read(fixtures::jpeg(4, 4)).has_value());
  EXPECT_FALSE(ExifData::read(fixtures::webp(4, 4)).has_value());
  EXPECT_FALSE(ExifData::read("GIF89a").has_value());
}

TEST(ExifReader, TruncatedBlocksAreSafe) {
  const std::string block =
      fixtures::exif_tiff({{kMake, "Acme Optics"}}, {{kDateTimeOriginal, "2024:05:01 10:00:00"}});
  std::string jpeg = fixtures::jpeg_with_exif(8, 8, block);
  // Tries every prefix shorter than 80 bytes. Only the absence of a crash is required, and has_tag
  // is called to touch whatever was read.
  for (size_t cut = 0; cut < 80; ++cut) {
    std::optional<ExifData> exif = ExifData::read(jpeg.substr(0, cut));
    if (exif) exif->has_tag(ExifDirectory::primary, kMake);
  }
  std::string broken = fixtures::exif_tiff({{kMake, "Acme Optics"}}, {});
  broken[4] = '\x7F';  // first directory far outside the block
  std::optional<ExifData> exif = ExifData::read(fixtures::png_with_exif(4, 4, broken));
  // Either outcome passes, as long as Make is not reported through the corrupted offset.
  EXPECT_TRUE(!exif || !exif->has_tag(ExifDirectory::primary, kMake));
}

}  // namespace
}  // namespace fenx
