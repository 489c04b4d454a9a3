#pragma once
// Decoding an image held in memory, the format guessed from the content.
#include <optional>
#include <string_view>

#include "image/decoded_image.h"
#include "util/result.h"

namespace fenx {

enum class ImageFormat { jpeg, png, gif, webp, tiff, bmp, ico, pnm, tga, dds, hdr, exr, farbfeld, qoi };

// The format the bytes are written in, by their magic, or nothing.
std::optional<ImageFormat> guess_image_format(std::string_view bytes);

// The first (or only) frame of the image, turned upright as its EXIF
// orientation says it is shown. Errors: "unsupported image format"
// and "invalid {format} image" (damaged, truncated, or too large to decode).
Result<DecodedImage> decode_image(std::string_view bytes);

}  // namespace fenx
