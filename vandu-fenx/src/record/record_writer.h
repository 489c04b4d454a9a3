#pragma once
// The two JSON forms of a ClassificationRecord: one line (`--compact`, the
// resident answers) and the indented default. Both print the same members with
// the same omission rules; neither adds a trailing newline. Writing cannot
// fail: values JSON cannot hold (NaN, infinities) print as null.
#include <span>
#include <string>
#include <string_view>

#include "json/json_writer.h"
#include "record/record.h"

namespace fenx {

std::string write_record_compact(const ClassificationRecord& record);
std::string write_record_pretty(const ClassificationRecord& record);

// The pieces the two writers are made of, for output that embeds them.
// `write_string_list` writes one array member; the embedding writers write one
// member of an `embeddings` object.
void write_string_list(JsonEmitter& out, std::string_view key, std::span<const std::string> items);
void write_embedding_compact(JsonEmitter& out, std::string_view key, const Embedding& embedding);
void write_embedding_pretty(JsonEmitter& out, std::string_view key, const Embedding& embedding);

}  // namespace fenx
