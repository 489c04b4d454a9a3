// search and list.
#include <limits>

#include "app/output.h"
#include "commands/commands.h"
#include "commands/text_arguments.h"
#include "util/dates.h"
#include "util/unicode_case.h"
#include "vault/search_queries.h"
#include "vault/short_ids.h"
#include "vault/tag_input.h"
#include "vault/vault_db.h"
#include "vault/vault_open.h"

namespace vandu {
namespace {

constexpr std::string_view kTagWordPrefix = " tag:";

// Page values arrive unsigned; SQLite takes signed 64-bit values, and a
// value past that range must not wrap to a negative one (which SQLite reads
// as "no limit" or "no offset"). The largest signed value means the same to
// a user: everything, or nothing left to show.
int64_t clamp_to_signed(uint64_t value) {
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return static_cast<int64_t>(std::min(value, kMax));
}

// A limit of 0 shows one item.
int64_t page_limit(uint64_t limit) { return clamp_to_signed(std::max<uint64_t>(limit, 1)); }

// One unreadable row does not hide the others: it is left out with a warning.
// The search and the short ids read one snapshot of the vault, in one read
// transaction: a search runs many small statements (row sizes, the page, the
// neighbours of each uid), and outside a transaction each would take and
// drop the file lock and check the file anew. Nothing is printed while the
// lock is held.
Status search_and_print(VaultDb& db, const SearchRequest& request, const RunContext& ctx) {
  std::vector<SkippedRow> skipped;
  std::vector<Vandu> items;
  std::vector<std::string> shown;
  const Status read = with_transaction(db, [&]() -> Status {
    auto found = search_items(db, request, &skipped);
    if (!found) return std::move(found).take_error();
    items = std::move(*found);
    if (ctx.mode != OutputMode::Human) return {};
    auto ids = short_ids(db, items);
    if (!ids) return std::move(ids).take_error();
    shown = std::move(*ids);
    return {};
  });
  if (!read) return read;
  if (Status warned = print_skipped(ctx.mode, skipped); !warned) return warned;
  return print_items(ctx.mode, items, now_epoch_seconds(), shown);
}

}  // namespace

Status cmd_search(SearchArgs args, const RunContext& ctx) {
  if (Status text = require_utf8({{"QUERY", args.query}, {"--tag", args.tag}}); !text) return text;
  auto db = open_vault();
  if (!db) return std::move(db).take_error();
  std::string query = args.query.value_or(std::string());
  for (const std::string& tag : args.tag) query += std::string(kTagWordPrefix) + normalize_tag(tag);
  auto after = parse_date(args.after);
  if (!after) return std::move(after).take_error();
  auto before = parse_date(args.before);
  if (!before) return std::move(before).take_error();
  const SearchRequest request{.query = std::string(trim_unicode_space(query)),
                              .vault = args.vault,
                              .limit = page_limit(args.limit),
                              .offset = clamp_to_signed(args.offset),
                              .sort = args.sort,
                              .after = *after,
                              .before = *before};
  return search_and_print(*db, request, ctx);
}

Status cmd_list(ListArgs args, const RunContext& ctx) {
  auto db = open_vault();
  if (!db) return std::move(db).take_error();
  const SearchRequest request{.query = "",
                              .vault = args.vault,
                              .limit = page_limit(args.limit),
                              .offset = clamp_to_signed(args.offset),
                              .sort = SortOrder::Newest};
  return search_and_print(*db, request, ctx);
}

}  // namespace vandu
