#pragma once
// A decoded raster image: its size, how its pixels are laid out and the
// samples, row by row from the top-left corner, channels interleaved.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fenx {

enum class PixelLayout { gray8, gray_alpha8, rgb8, rgba8, rgb_f32, rgba_f32 };

size_t channel_count(PixelLayout layout);
bool is_float_layout(PixelLayout layout);

struct DecodedImage {
  uint32_t width = 0;
  uint32_t height = 0;
  PixelLayout layout = PixelLayout::rgb8;
  std::vector<uint8_t> pixels;  // 8-bit layouts: width * height * channels
  std::vector<float> samples;   // float layouts (high dynamic range): the same count
};

// A decoder refuses an image whose decoded samples would take more bytes than
// this, before allocating them: a header can claim any size.
inline constexpr uint64_t kMaxDecodedBytes = 512ull * 1024 * 1024;

// True when width x height x channels samples of `sample_bytes` each fit under
// kMaxDecodedBytes and the image is not empty.
bool decoded_size_acceptable(uint64_t width, uint64_t height, uint64_t channels, uint64_t sample_bytes);

}  // namespace fenx
