#pragma once
// The labeler stage for both roads: a title (the caption) and free-form tags
// from the labeler, skipped when the item holds anything sensitive.
#include <string>

#include "pipeline/item_context.h"
#include "pipeline/pipeline.h"

namespace fenx {

void enrich_item(Pipeline& pipeline, const std::string& text, ItemContext& ctx);
void enrich_item(Pipeline& pipeline, const DecodedImage& image, ItemContext& ctx);

}  // namespace fenx
