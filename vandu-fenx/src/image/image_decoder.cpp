/*
 * Decodes an image by sniffing its MIME type, finding that type's row in a fixed table and calling
 * the row's decoder. The row's name goes into the error message on failure. Only rows flagged
 * exif_turn have the file's EXIF orientation applied afterwards, which reads the file a second
 * time.
 */
#include "image/image_decoder.h"

#include <array>
#include <string>

#include "extraction/mime_sniffer.h"
#include "image/format_decoders.h"
#include "image/orientation.h"

namespace fenx {

namespace {

struct FormatRow {
  std::string_view mime;
  ImageFormat format;
  std::string_view name;
  std::optional<DecodedImage> (*decode)(std::string_view);
  // The decoder leaves the EXIF orientation to us (libtiff applies a TIFF's
  // own orientation as it reads).
  bool exif_turn = false;
};

// The sniffer's image types and the decoder of each.
constexpr auto kFormats = std::to_array<FormatRow>({
    {"image/jpeg", ImageFormat::jpeg, "jpeg", decode_with_stb, true},
    {"image/png", ImageFormat::png, "png", decode_with_stb, true},
    {"image/gif", ImageFormat::gif, "gif", decode_with_stb},
    {"image/webp", ImageFormat::webp, "webp", decode_webp, true},
    {"image/tiff", ImageFormat::tiff, "tiff", decode_tiff},
    {"image/bmp", ImageFormat::bmp, "bmp", decode_with_stb},
    {"image/x-icon", ImageFormat::ico, "ico", decode_ico},
    {"image/x-portable-bitmap", ImageFormat::pnm, "pnm", decode_pnm},
    {"image/x-portable-graymap", ImageFormat::pnm, "pnm", decode_pnm},
    {"image/x-portable-pixmap", ImageFormat::pnm, "pnm", decode_pnm},
    {"image/x-portable-arbitrarymap", ImageFormat::pnm, "pnm", decode_pnm},
    {"image/x-tga", ImageFormat::tga, "tga", decode_with_stb},
    {"image/vnd.ms-dds", ImageFormat::dds, "dds", decode_dds},
    {"image/vnd.radiance", ImageFormat::hdr, "hdr", decode_radiance},
    {"image/x-exr", ImageFormat::exr, "openexr", decode_openexr},
    {"image/x-farbfeld", ImageFormat::farbfeld, "farbfeld", decode_farbfeld},
    {"image/qoi", ImageFormat::qoi, "qoi", decode_qoi},
});

// Returns the first row with the sniffed MIME type, or null when sniffing fails or the type is not
// listed.
const FormatRow* row_for(std::string_view bytes) {
  std::optional<std::string> mime = sniff_mime(bytes);
  if (!mime) return nullptr;
  for (const FormatRow& row : kFormats) {
    if (row.mime == *mime) return &row;
  }
  return nullptr;
}

}  // namespace

std::optional<ImageFormat> guess_image_format(std::string_view bytes) {
  const FormatRow* row = row_for(bytes);
  if (row == nullptr) return std::nullopt;
  return row->format;
}

// Both entry points share row_for, so a format is guessed only if it can also be decoded.
Result<DecodedImage> decode_image(std::string_view bytes) {
  const FormatRow* row = row_for(bytes);
  if (row == nullptr) return make_error("unsupported image format");
  std::optional<DecodedImage> image;
  try {
    // Any exception from the decoder, not only an out-of-memory one, ends up as an invalid image.
    image = row->decode(bytes);
  } catch (...) {
    // A decoder library that runs out of memory must not end the item.
    image.reset();
  }
  // The four PNM MIME types share one name, so each of them gives "invalid pnm image".
  if (!image) return make_error("invalid " + std::string(row->name) + " image");
  // An orientation of 1 or none returns the image unchanged.
  if (row->exif_turn) return apply_orientation(std::move(*image), exif_orientation(bytes));
  return std::move(*image);
}

}  // namespace fenx
