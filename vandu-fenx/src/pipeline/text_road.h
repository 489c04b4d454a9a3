#pragma once
// The single place where a text is analysed: stage-A votes, user rules,
// secrets and personal data, text tags, and the text model's votes or
// embedding. It runs at most once per item.
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/item_context.h"
#include "pipeline/pipeline.h"
#include "stage_a/text_scan.h"

namespace fenx {

// What the deterministic part found that decides how the text model is asked.
struct StageAOutcome {
  bool deterministic = false;  // a stage-A rule of 0.9 or more fired
  bool single = false;         // the text is one atomic value
};

// The deterministic part alone: stage-A votes, user rules, secrets and
// personal data with their entities, and (for the item's own text) text tags,
// all recorded in ctx.
// gates: `skipped` searches every pattern plainly, to measure the fast paths.
StageAOutcome run_stage_a(const std::vector<UserRule>& user_rules, std::string_view text, float weight,
                          bool own_text, ItemContext& ctx, PatternGates gates = PatternGates::used);

// weight: 1.0 for an item's own or extracted text, 0.5 for recognised text.
// own_text: true only for the item's own text (it alone yields text tags).
void process_text(Pipeline& pipeline, const std::string& text, float weight, bool own_text, ItemContext& ctx);

}  // namespace fenx
