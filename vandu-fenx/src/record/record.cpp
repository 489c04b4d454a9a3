/*
 * Maps the record's enumerations to their printed names by indexing tables kept in enumeration
 * order, and builds votes.
 */
#include "record/record.h"

#include <array>

namespace fenx {

namespace {

constexpr auto kSourceKindTexts = std::to_array<std::string_view>({"string", "textblob", "image", "file"});
constexpr auto kStageTexts =
    std::to_array<std::string_view>({"A-text", "A-file", "A-image", "B-text", "B-image", "C-fusion"});
// One text for every value of each enumeration, in its order.
static_assert(kSourceKindTexts.size() == static_cast<size_t>(SourceKind::file) + 1);
static_assert(kStageTexts.size() == static_cast<size_t>(Stage::c_fusion) + 1);

}  // namespace

// std::array::at throws std::out_of_range for a value cast from outside the enumeration, such as
// Stage 6.
std::string_view source_kind_text(SourceKind kind) { return kSourceKindTexts.at(static_cast<size_t>(kind)); }

std::string_view stage_text(Stage stage) { return kStageTexts.at(static_cast<size_t>(stage)); }

Signal make_signal(std::string_view category, float score, Stage stage, std::string_view note) {
  // The braces follow the struct's member order (category, note, score, stage), not the parameter
  // order, so note comes before score here.
  return Signal{std::string(category), std::string(note), score, stage};
}

}  // namespace fenx
