#pragma once
// One item in, one ClassificationRecord out: the road for the item's kind,
// the labeler, fusion, then labels, vault tags, masking, preview, model
// names, identity and time. Classifying never fails; only reading a path can.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/pipeline.h"
#include "record/record.h"
#include "util/result.h"

namespace fenx {

// What classify_item classifies: the bytes and how they entered.
struct ItemInput {
  std::string content;
  SourceKind source_kind = SourceKind::string;
  // The content is UTF-8, checked where it came from: a text item is then
  // not checked again.
  bool known_utf8 = false;
};

// The kinds a path may be classified as; `automatic` asks the sniffer.
enum class PathKind { automatic, string, image, file };

// "file", "image" and "string" by exact text; anything else is automatic.
PathKind path_kind_from_text(std::string_view text);

// An item's record and the problems met on the way that leave the record as
// it is (a user rule that could not decide), without prefix, in the order
// they arose. The caller decides where they go.
struct ClassifiedItem {
  ClassificationRecord record;
  std::vector<std::string> warnings;
};

// Takes the input's bytes: a text that is UTF-8 already becomes the analysed
// text without a copy.
ClassifiedItem classify_item(Pipeline& pipeline, ItemInput input);

// The largest file an item may be (256.0 MB). Every stage holds its item
// in memory whole, some of them more than once, so a bigger file is refused
// rather than read in part: an item's identity is the digest of all of it.
inline constexpr size_t kMaxItemFileBytes = 256'000'000;

// "read {path}: {message}" when the file cannot be read: a system error, a
// path with a NUL byte, anything but a regular file, a file larger than
// kMaxItemFileBytes, or "Cannot allocate memory (os error 12)" when the
// item's work runs out of memory.
Result<ClassifiedItem> classify_path(Pipeline& pipeline, const std::filesystem::path& path, PathKind kind);

ClassifiedItem classify_string(Pipeline& pipeline, std::string text);

// classify_string for callers that go on after a failed item, with a text
// known to be UTF-8 (a request's text is: the resident loop reads only UTF-8
// lines, and the escapes of a JSON string decode to UTF-8): running out of
// memory becomes "classify text: Cannot allocate memory (os error 12)".
Result<ClassifiedItem> classify_text(Pipeline& pipeline, std::string text);

}  // namespace fenx
