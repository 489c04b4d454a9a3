#pragma once
// One decoder per image format family, each given bytes already known to be
// of its format. Nothing on any failure; the dispatcher names the error.
#include <optional>
#include <string_view>

#include "image/decoded_image.h"

namespace fenx {

// JPEG, PNG, GIF (first frame), BMP, TGA.
std::optional<DecodedImage> decode_with_stb(std::string_view bytes);
// Radiance RGBE, as linear float samples (not through stb_image, whose
// run-length reader does not stop at the end of a truncated file).
std::optional<DecodedImage> decode_radiance(std::string_view bytes);
std::optional<DecodedImage> decode_webp(std::string_view bytes);
std::optional<DecodedImage> decode_tiff(std::string_view bytes);
std::optional<DecodedImage> decode_openexr(std::string_view bytes);
std::optional<DecodedImage> decode_qoi(std::string_view bytes);
std::optional<DecodedImage> decode_dds(std::string_view bytes);
std::optional<DecodedImage> decode_ico(std::string_view bytes);
std::optional<DecodedImage> decode_farbfeld(std::string_view bytes);
// Plain and raw bitmaps, graymaps and pixmaps, and arbitrary maps.
std::optional<DecodedImage> decode_pnm(std::string_view bytes);

}  // namespace fenx
