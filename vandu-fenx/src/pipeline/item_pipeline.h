#pragma once
// One item in, one ClassificationRecord out: the road for the item's kind,
// the labeler, fusion, then labels, vault tags, masking, preview, model
// names, identity and time. Classifying never fails; only reading a path can.
#include <filesystem>
#include <string>

#include "pipeline/pipeline.h"
#include "record/record.h"
#include "util/result.h"

namespace fenx {

// What classify_item classifies: the bytes and how they entered.
struct ItemInput {
  std::string content;
  SourceKind source_kind = SourceKind::string;
};

// The kinds a path may be classified as; `automatic` asks the sniffer.
enum class PathKind { automatic, string, image, file };

// "file", "image" and "string" by exact text; anything else is automatic.
PathKind path_kind_from_text(std::string_view text);

ClassificationRecord classify_item(Pipeline& pipeline, const ItemInput& input);

// "read {path}: {system message}" when the file cannot be read.
Result<ClassificationRecord> classify_path(Pipeline& pipeline, const std::filesystem::path& path,
                                           PathKind kind);

ClassificationRecord classify_string(Pipeline& pipeline, std::string text);

}  // namespace fenx
