#pragma once
// What `fenx label` prints for one item: an object with the item's name, the
// label (tags before title) or null, and with --raw the model's completion.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "record/learned_stages.h"

namespace fenx {

// The object's text, pretty (two-space indents) or compact, with its final
// line feed.
std::string format_label(bool compact, std::string_view item_name, const std::optional<LabelReply>& label,
                         const std::optional<std::string>& raw);

// Writes the object to `out` at once, so that what was printed stays printed
// when a later item fails. Never fails.
void print_label(std::FILE* out, bool compact, std::string_view item_name,
                 const std::optional<LabelReply>& label, const std::optional<std::string>& raw);

}  // namespace fenx
