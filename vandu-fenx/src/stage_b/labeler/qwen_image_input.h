#pragma once
// The vision encoder's input for one image: the size the image is resized
// to (a multiple of one merged token, about the pixel budget) and its
// normalised patches laid out window by window.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/decoded_image.h"
#include "util/result.h"

namespace fenx {

inline constexpr uint32_t kQwenPatchSide = 16;
inline constexpr uint32_t kQwenMergeSide = 2;
inline constexpr uint32_t kQwenTokenSide = kQwenPatchSide * kQwenMergeSide;  // 32 pixels
inline constexpr uint32_t kQwenTemporalPatch = 2;
inline constexpr uint32_t kQwenChannels = 3;
inline constexpr size_t kQwenPatchValues =
    size_t{kQwenChannels} * kQwenTemporalPatch * kQwenPatchSide * kQwenPatchSide;  // 1536

struct QwenImageSize {
  uint64_t width = 0;
  uint64_t height = 0;
};

// The resized size: each side scaled by min(1, sqrt(budget / pixels)) and
// rounded, halves to even, to a whole number of 32-pixel tokens (at least
// one). A side of 0 counts as 1.
QwenImageSize qwen_resized_size(uint32_t width, uint32_t height, uint32_t pixel_budget);

struct QwenPatches {
  std::vector<float> pixel_values;  // patch_count rows of kQwenPatchValues
  uint32_t patch_rows = 0;          // resized height / 16
  uint32_t patch_columns = 0;       // resized width / 16
  size_t patch_count() const { return size_t{patch_rows} * patch_columns; }
};

// The image resized (Catmull-Rom, in its own layout) when its size changes,
// then as 8-bit RGB cut into patches: windows of 2 x 2 patches row by row,
// inside a window top-left, top-right, bottom-left, bottom-right; each row
// holds channel, then frame (two equal copies), then pixel row, then pixel
// column, each byte v as (v / 255 - 0.5) * 2.
Result<QwenPatches> qwen_patches(const DecodedImage& image, uint32_t pixel_budget);

}  // namespace fenx
