#pragma once
// The single place where a text is analysed: stage-A votes, user rules,
// secrets and personal data, text tags, and the text model's votes or
// embedding. It runs at most once per item.
#include <string>

#include "item_context.h"
#include "pipeline.h"

namespace fenx {

// weight: 1.0 for an item's own or extracted text, 0.5 for recognised text.
// own_text: true only for the item's own text (it alone yields text tags).
void process_text(Pipeline& pipeline, const std::string& text, float weight, bool own_text, ItemContext& ctx);

}  // namespace fenx
