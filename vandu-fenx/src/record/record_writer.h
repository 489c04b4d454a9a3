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

// One array member, as the writers write their string lists, for output
// that embeds them.
void write_string_list(JsonEmitter& out, std::string_view key, std::span<const std::string> items);

}  // namespace fenx
