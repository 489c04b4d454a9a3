#pragma once
// How results reach standard output. JSON objects built at run time are
// `nlohmann::json` (keys print in ascending byte order); records with a fixed
// layout are `nlohmann::ordered_json` (declaration order). Pretty JSON indents
// by two blanks; non-ASCII text is written as UTF-8 unescaped.
//
//   print_json(ctx.mode, nlohmann::json{{"installed", false}});  // any command's JSON result
//   print_item_json(ctx.mode, item);                             // `get` in the JSON modes
//   print_items(ctx.mode, items, now_epoch_seconds());   // `search` and `list`
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "util/error.h"
#include "util/run_context.h"
#include "vault/item_json.h"
#include "vault/vandu_item.h"
#include "vault/vault_reads.h"

namespace vandu {

// A JSON result and a line feed on standard output: the pretty form in the
// JSON mode, one compact line in the NDJSON mode (so that every line of an
// NDJSON stream is one object).
Status print_json(OutputMode mode, const nlohmann::json& value);
Status print_json(OutputMode mode, const nlohmann::ordered_json& value);
Status print_item_json(OutputMode mode, const Vandu& item);

// A result list by mode: JSON {count, items}; NDJSON one compact item a line;
// quiet one uid a line; human one list line per item or "(no matches)".
// `short_ids` holds each item's short id for the human form (short_ids.h);
// an item without one shows its whole uid.
Status print_items(OutputMode mode, const std::vector<Vandu>& items, int64_t now,
                   const std::vector<std::string>& short_ids);

// The human list line (without the line feed); stored texts are made terminal-safe.
std::string item_list_line(const Vandu& item, std::string_view short_id, int64_t now);

// One warning a line on standard error for each row left out of a result:
// "warning: skipping vandu {uid}: {reason}", or in the JSON modes the compact
// object {"warning":{"message":...,"uid":...}}.
Status print_skipped(OutputMode mode, const std::vector<SkippedRow>& skipped);
// now - created_at, held at the int64 limits where the difference leaves them.
int64_t age_seconds(int64_t now, int64_t created_at);
// "now", "42s", "5m", "3h", "2d" for an age of now - created_at seconds.
std::string age_text(int64_t age_seconds);
// First line of the first present of title, preview, filename, content
// ("(untitled)" when none), cut to 72 characters.
std::string display_title(const Vandu& item);
// User tags, then machine tags other than "secret".
std::vector<std::string> visible_tags(const Vandu& item);

// The current UTC time in whole Unix seconds.
int64_t now_epoch_seconds();

}  // namespace vandu
