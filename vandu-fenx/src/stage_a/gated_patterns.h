#pragma once
// Every gated stage-A pattern, gathered from the modules whose rows define
// them. The literal census takes one pass over a text for the literals of
// all of them, so it needs every row up front; a pattern added to any of
// these modules' tables is found here without a further edit.
#include <vector>

#include "stage_a/pattern_gates.h"

namespace fenx {

// The named and code-language patterns, the secret detectors (vendor shapes
// and context rows) and the personal-data detectors, in that order.
std::vector<const GatedPattern*> every_gated_pattern();

}  // namespace fenx
