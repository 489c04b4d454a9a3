#include "pipeline/fusion.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "json/json_writer.h"

namespace fenx {

namespace {

// A key whose signed integer order is the IEEE total order of floats:
// -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
int32_t total_order_key(float value) {
  const auto bits = std::bit_cast<int32_t>(value);
  return bits ^ static_cast<int32_t>(static_cast<uint32_t>(bits >> 31) >> 1);
}

// `candidate` replaces `best` when at least as high: ties go to the later one.
bool at_least(float candidate, float best) { return total_order_key(candidate) >= total_order_key(best); }

float clamp_unit(float value) {
  // NaN passes through unchanged, like every comparison-based clamp.
  if (value < 0.0f) return 0.0f;
  if (value > 1.0f) return 1.0f;
  return value;
}

// The strongest vote of `signals` that satisfies `eligible`; on equal scores
// the later one.
template <class Predicate>
const Signal* strongest(std::span<const Signal> signals, Predicate eligible) {
  const Signal* best = nullptr;
  for (const Signal& s : signals) {
    if (!eligible(s)) continue;
    if (best == nullptr || at_least(s.score, best->score)) best = &s;
  }
  return best;
}

float threshold_of(const Taxonomy& taxonomy, std::string_view id) {
  const Category* category = find_category(taxonomy, id);
  return category ? category->threshold : kDefaultThreshold;
}

}  // namespace

float round_to_thousandth(float value) { return std::round(value * 1000.0f) / 1000.0f; }

FusionResult fuse_signals(std::span<const Signal> signals, const Taxonomy& taxonomy) {
  FusionResult result;
  for (const Signal& s : signals) {
    result.provenance.push_back({s.note, round_to_thousandth(s.score), s.stage});
  }
  if (signals.empty()) {
    result.category = {std::string(kFallbackCategory), {}, 0.0f, true};
    result.provenance.push_back({"no_votes", 0.0f, Stage::c_fusion});
    return result;
  }

  // Noisy-OR per category.
  ScoreMap combined;
  for (const Signal& s : signals) {
    const float c = clamp_unit(s.score);
    float& acc = combined[s.category];  // a new category starts at 0
    acc = 1.0f - (1.0f - c) * (1.0f - acc);
  }

  // Leader in ascending id order; equal scores go to the id that sorts last.
  auto leader = combined.begin();
  for (auto it = combined.begin(); it != combined.end(); ++it) {
    if (at_least(it->second, leader->second)) leader = it;
  }

  std::string primary;
  float confidence = 0.0f;
  const Signal* deterministic = strongest(
      signals, [](const Signal& s) { return is_stage_a(s.stage) && s.score >= kDeterministicFloor; });
  const Signal* a = strongest(
      signals, [](const Signal& s) { return is_stage_a(s.stage) && s.score >= kStageACandidateFloor; });
  const Signal* b = strongest(signals, [](const Signal& s) { return is_stage_b(s.stage); });
  if (deterministic != nullptr) {
    primary = deterministic->category;
    confidence = deterministic->score;
    result.provenance.push_back({"deterministic_win:" + deterministic->note,
                                 round_to_thousandth(deterministic->score), Stage::c_fusion});
  } else if (a != nullptr && b != nullptr && a->category != b->category) {
    const bool b_wins = b->score > a->score + kStageBMargin;
    primary = b_wins ? b->category : a->category;
    confidence = b_wins ? kStageBFactor * combined.at(b->category) : kStageAFactor * combined.at(a->category);
    result.provenance.push_back({"disagreement:a=" + a->category + ",b=" + b->category + "->" + primary,
                                 round_to_thousandth(confidence), Stage::c_fusion});
  } else {
    primary = leader->first;
    confidence = leader->second;
  }

  const float threshold = threshold_of(taxonomy, primary);
  const bool below = threshold > confidence;
  if (below) {
    result.provenance.push_back({"below_threshold:" + primary + "<" + format_plain_f32(threshold),
                                 round_to_thousandth(confidence), Stage::c_fusion});
    primary = std::string(kFallbackCategory);
  }

  for (auto& [id, score] : combined) score = round_to_thousandth(score);
  result.category = {std::move(primary), std::move(combined), round_to_thousandth(confidence), below};
  return result;
}

}  // namespace fenx
