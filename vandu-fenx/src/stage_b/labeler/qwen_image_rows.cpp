/*
 * Writes vision features into a prompt's embedding rows. image_pad_positions finds every
 * placeholder id in order. place_image_features checks the placeholder count against the image's
 * tokens and checks that both buffers are large enough before copying anything. It then writes the
 * k-th feature slice over the k-th placeholder's row.
 */
#include "stage_b/labeler/qwen_image_rows.h"

#include <algorithm>
#include <string>

#include "stage_b/labeler/qwen_decoder_run.h"

namespace fenx {

std::vector<size_t> image_pad_positions(const std::vector<uint32_t>& ids) {
  std::vector<size_t> positions;
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == kImagePadToken) positions.push_back(i);
  return positions;
}

Status place_image_features(std::vector<float>& rows, const std::vector<uint32_t>& ids,
                            const VisionFeatures& image) {
  const std::vector<size_t> positions = image_pad_positions(ids);
  // The counts have to match exactly: extra or missing placeholders fail rather than leave rows or
  // features unplaced.
  if (positions.size() != image.token_count)
    return make_error("image placeholder count " + std::to_string(positions.size()) + " != vision features " +
                      std::to_string(image.token_count));
  const size_t needed = positions.size() * kQwenHiddenWidth;
  if (image.features.size() < needed)
    return make_error("vision features hold " + std::to_string(image.features.size()) + " values, " +
                      std::to_string(positions.size()) + " image tokens need " + std::to_string(needed));
  if (rows.size() < ids.size() * kQwenHiddenWidth)
    return make_error("prompt rows hold " + std::to_string(rows.size()) + " values, " +
                      std::to_string(ids.size()) + " tokens need " +
                      std::to_string(ids.size() * kQwenHiddenWidth));
  // Only the placeholder rows change. Example: placeholders at ids 5 and 6 receive feature slices
  // 0 and 1.
  for (size_t k = 0; k < positions.size(); ++k)
    std::copy_n(image.features.begin() + static_cast<ptrdiff_t>(k * kQwenHiddenWidth), kQwenHiddenWidth,
                rows.begin() + static_cast<ptrdiff_t>(positions[k] * kQwenHiddenWidth));
  return {};
}

}  // namespace fenx
