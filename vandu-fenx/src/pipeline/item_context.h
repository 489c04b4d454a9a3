#pragma once
// The working state of one item while the item pipeline classifies it: the
// roads fill it, and the record is assembled from it at the end. Every offset
// in `entities` and `secrets` refers to the one text the text road analysed.
#include <optional>
#include <string>
#include <vector>

#include "record/record.h"
#include "stage_a/secrets.h"

namespace fenx {

struct ItemContext {
  std::vector<Signal> signals;
  std::vector<std::string> text_tags;   // only for the item's own text
  std::vector<std::string> extra_tags;  // user-rule tags, image tags, borrowed vault tags
  std::vector<std::string> label_tags;  // the labeler's tags
  std::vector<ProvenanceEntry> enrichment_rows;
  std::vector<Entity> entities;
  std::vector<SecretMatch> secrets;
  std::optional<std::string> extracted_text;
  std::optional<std::string> caption;
  std::optional<std::string> own_text;
  std::optional<Embedding> text_embedding;
  std::optional<Embedding> image_embedding;
  std::optional<std::string> mime;
  Timings timings;
  // Problems with this item that do not change its record (a user rule that
  // could not decide), without prefix; handed back with the record.
  std::vector<std::string> warnings;
  bool is_image = false;
};

}  // namespace fenx
