#pragma once
// Fusion turns every vote of one item into its category decision and the
// provenance rows that explain it. Pure: the same votes and taxonomy always
// give the same result, byte for byte (all score arithmetic is 32-bit float).
#include <span>
#include <vector>

#include "record/record.h"
#include "taxonomy/taxonomy.h"

namespace fenx {

// A stage-A vote at or above this decides alone.
inline constexpr float kDeterministicFloor = 0.95f;
// A stage-A vote must reach this to take part in the A/B arbitration.
inline constexpr float kStageACandidateFloor = 0.4f;
// Stage B overrides stage A only when above A's score plus this margin.
inline constexpr float kStageBMargin = 0.15f;
// Confidence factors of the winner of an arbitration.
inline constexpr float kStageBFactor = 0.9f;
inline constexpr float kStageAFactor = 0.95f;
// Threshold of a category id the taxonomy does not hold.
inline constexpr float kDefaultThreshold = 0.5f;
inline constexpr std::string_view kFallbackCategory = "unsorted";

struct FusionResult {
  CategoryResult category;
  // One row per vote in order, then the decision row and the below-threshold
  // row when they apply (or the single "no_votes" row).
  std::vector<ProvenanceEntry> provenance;
};

FusionResult fuse_signals(std::span<const Signal> signals, const Taxonomy& taxonomy);

// Multiply by 1000, round half away from zero, divide by 1000, in float.
float round_to_thousandth(float value);

}  // namespace fenx
