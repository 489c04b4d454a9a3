/*
 * Builds the tokenizer's model from its JSON object by matching the object's type against a fixed
 * table of model kinds and calling that kind's from_json. When the type is empty, guess_type picks
 * one from the fields that are present.
 */
#include "bpe_model.h"
#include "json_fields.h"
#include "unigram_model.h"
#include "wordlevel_model.h"
#include "wordpiece_model.h"

namespace fenx::tok {

namespace {
struct Maker {
  std::string_view type;
  Result<std::unique_ptr<Model>> (*make)(const JsonValue&);
};
constexpr Maker kMakers[] = {
    {"BPE", BpeModel::from_json},
    {"WordPiece", WordPieceModel::from_json},
    {"WordLevel", WordLevelModel::from_json},
    {"Unigram", UnigramModel::from_json},
};

// Files written without a "type" are told apart by their fields.
std::string_view guess_type(const JsonValue& v) {
  // The checks run in this order, so a file with "merges" and a WordPiece field is read as BPE. An
  // array "vocab" marks Unigram, and anything else falls back to WordLevel.
  if (v.find("merges")) return "BPE";
  if (v.find("continuing_subword_prefix") || v.find("max_input_chars_per_word")) return "WordPiece";
  if (const JsonValue* vocab = v.find("vocab"); vocab && vocab->is_array()) return "Unigram";
  return "WordLevel";
}
}  // namespace

Result<std::unique_ptr<Model>> make_model(const JsonValue& v) {
  if (!v.is_object()) return make_error("the tokenizer file has no \"model\" object");
  std::string_view type = component_type(v);
  if (type.empty()) type = guess_type(v);
  for (const Maker& m : kMakers)
    if (m.type == type) return m.make(v);
  return make_error("unknown model type \"" + std::string(type) + "\"");
}

}  // namespace fenx::tok
