#pragma once
// The road of an item whose bytes are an image: metadata votes, OCR text down
// the text road at half weight, the image model, then the labeler.
#include <string_view>

#include "pipeline/item_context.h"
#include "pipeline/pipeline.h"

namespace fenx {

void process_image(Pipeline& pipeline, std::string_view bytes, ItemContext& ctx);

}  // namespace fenx
