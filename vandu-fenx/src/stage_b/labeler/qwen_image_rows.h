#pragma once
// Puts an image's features into a prompt's embedding rows: the k-th image
// placeholder token's row becomes the k-th merged image token's features.
#include <cstdint>
#include <vector>

#include "stage_b/labeler/qwen_vision.h"
#include "util/result.h"

namespace fenx {

// Indexes of the image placeholder ids, in order.
std::vector<size_t> image_pad_positions(const std::vector<uint32_t>& ids);

// Fails with "image placeholder count {} != vision features {}" when the
// placeholders and the image's tokens differ in number; `rows` holds 1024
// values per id.
Status place_image_features(std::vector<float>& rows, const std::vector<uint32_t>& ids,
                            const VisionFeatures& image);

}  // namespace fenx
