#include "record/record.h"

#include <array>

namespace fenx {

namespace {

constexpr std::array<std::string_view, 4> kSourceKindTexts = {"string", "textblob", "image", "file"};
constexpr std::array<std::string_view, 6> kStageTexts = {"A-text", "A-file",  "A-image",
                                                         "B-text", "B-image", "C-fusion"};

}  // namespace

std::string_view source_kind_text(SourceKind kind) { return kSourceKindTexts.at(static_cast<size_t>(kind)); }

std::string_view stage_text(Stage stage) { return kStageTexts.at(static_cast<size_t>(stage)); }

Signal make_signal(std::string_view category, float score, Stage stage, std::string_view note) {
  return Signal{std::string(category), std::string(note), score, stage};
}

}  // namespace fenx
