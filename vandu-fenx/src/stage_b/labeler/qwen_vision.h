#pragma once
// What the vision-language decoder needs besides its own runs: the image
// turned into the vision encoder's patches and run through it, and the
// three-row rotary position ids (time, height, width) of a run of tokens.
#include <cstdint>
#include <vector>

#include "image/decoded_image.h"
#include "models/inference_session.h"
#include "util/result.h"

namespace fenx {

inline constexpr uint32_t kImagePadToken = 248056;
inline constexpr uint32_t kLabelerPixelBudget = 200'704;  // 448 x 448

struct VisionFeatures {
  std::vector<float> features;  // 1024 values per merged image token
  uint32_t grid_t = 1;
  uint32_t grid_h = 0;
  uint32_t grid_w = 0;
  uint32_t token_count = 0;  // grid_h * grid_w
};

struct ImageGrid {
  uint32_t t = 1;
  uint32_t h = 0;
  uint32_t w = 0;
};

struct PositionIds {
  std::vector<int64_t> rows;  // three rows of one entry per token, row after row
  int64_t next_position = 0;
  size_t token_count() const { return rows.size() / 3; }
};

// With no session: "vision tower not loaded".
Result<VisionFeatures> encode_image_qwen(InferenceSession* vision, const DecodedImage& image,
                                         uint32_t pixel_budget);

PositionIds mrope_positions(const std::vector<uint32_t>& ids, const std::vector<ImageGrid>& grids,
                            int64_t start);

}  // namespace fenx
