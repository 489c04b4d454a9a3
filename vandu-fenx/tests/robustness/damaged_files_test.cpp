// Replays truncated and corrupted files of every format through each module
// of the file road. Sanitizer builds turn any memory error here into a failure;
// the plain build checks the invariants every answer must keep.
#include <gtest/gtest.h>

#include "../fixtures/damaged_corpus.h"
#include "extraction/html_text.h"
#include "extraction/office_text.h"
#include "extraction/pdf_text.h"
#include "extraction/sniffing.h"
#include "extraction/tidy_text.h"
#include "image/exif_reader.h"
#include "image/image_decoder.h"
#include "image/pixel_layout.h"
#include "image/resize.h"
#include "stage_a/image_signals.h"
#include "util/unicode_space.h"

namespace fenx {
namespace {

constexpr size_t kResizeCheckPixels = 1 << 20;

void expect_usable_text(const std::optional<std::string>& text) {
  if (!text) return;
  EXPECT_TRUE(is_valid_utf8(*text));
  EXPECT_GE(count_alnum(*text, kMinUsableAlnum), kMinUsableAlnum);
}

void replay(const std::string& name, const std::string& bytes) {
  SCOPED_TRACE(name);
  SniffResult sniff = sniff_kind(bytes);
  EXPECT_LE(sniff.signals.size(), 1u);
  for (const Signal& s : sniff.signals) EXPECT_EQ(s.stage, Stage::a_file);
  if (sniff.kind == FileKind::Image) {
    ASSERT_TRUE(sniff.mime.has_value());
    EXPECT_TRUE(sniff.mime->starts_with("image/"));
  }

  Result<DecodedImage> image = decode_image(bytes);
  if (image.ok()) {
    const size_t values = size_t{image->width} * image->height * channel_count(image->layout);
    EXPECT_EQ(is_float_layout(image->layout) ? image->samples.size() : image->pixels.size(), values);
    DecodedImage rgb = convert_layout(*image, PixelLayout::rgb8);
    EXPECT_EQ(rgb.pixels.size(), size_t{image->width} * image->height * 3);
    // Damaged headers can claim large images that still decode (as blank
    // rows); resizing those would only make the replay slow.
    if (size_t{image->width} * image->height <= kResizeCheckPixels) {
      DecodedImage small = resize_image(rgb, 7, 5, ResizeFilter::catmull_rom);
      EXPECT_EQ(small.pixels.size(), 7u * 5 * 3);
    }
    EXPECT_EQ(image_signals(bytes, image->width, image->height, sniff.mime).size(), 1u);
  } else {
    EXPECT_FALSE(image.error().empty());
  }
  std::optional<ExifData> exif = ExifData::read(bytes);
  if (exif) exif->has_tag(ExifDirectory::exif, 0x9003);

  expect_usable_text(pdf_text(bytes));
  expect_usable_text(office_text(bytes));
  if (is_valid_utf8(bytes)) expect_usable_text(html_to_text(bytes));
}

TEST(DamagedFiles, EveryModuleSurvivesTruncationAndCorruption) {
  for (const auto& sample : fixtures::valid_samples()) {
    replay(sample.name, sample.bytes);
    for (const auto& variant : fixtures::damaged_variants(sample)) replay(variant.name, variant.bytes);
  }
}

TEST(DamagedFiles, ValidSamplesAreReadWhole) {
  // The corpus is only worth replaying if its originals are read correctly.
  for (const auto& sample : fixtures::valid_samples()) {
    SCOPED_TRACE(sample.name);
    SniffResult sniff = sniff_kind(sample.bytes);
    if (sniff.kind == FileKind::Image) {
      EXPECT_TRUE(decode_image(sample.bytes).ok());
    } else if (sniff.kind == FileKind::Pdf) {
      EXPECT_TRUE(pdf_text(sample.bytes).has_value());
    } else if (sniff.kind == FileKind::Office && sample.name != "doc") {
      EXPECT_TRUE(office_text(sample.bytes).has_value());
    }
  }
}

}  // namespace
}  // namespace fenx
