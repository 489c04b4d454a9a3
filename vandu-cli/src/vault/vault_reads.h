#pragma once
// Reading items and counts from the open vault. Every item query selects
// kItemColumns from the item table under the alias `r` and maps each row with
// item_from_row; a row that breaks the reading rules fails the whole query.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/error.h"
#include "vault/vandu_item.h"
#include "vault/vault_db.h"

namespace vandu {

// The select list of every item query: 19 columns in `Vandu` field order.
inline constexpr std::string_view kItemColumns =
    "r.uid, r.created_at, r.updated_at, r.kind, r.source, r.promoted,\n"
    "                    r.byte_size, r.device, r.mime, r.filename, r.blob_key, r.have_blob,\n"
    "                    r.tags, r.user_tags, r.title, r.note, r.content, r.preview, r.attachments";
inline constexpr int kItemColumnCount = 19;

// Most uids a prefix lookup asks for.
inline constexpr int64_t kUidPrefixLimit = 50;

// Maps the current row (first 19 columns as kItemColumns): required integers
// must be INTEGER, `uid` kText, other texts kText or NULL and valid UTF-8.
Result<Vandu> item_from_row(const Statement& row);

// A row that could not be read as an item, and why.
struct SkippedRow {
  std::string uid;  // the row's uid column as text ("" when NULL)
  std::string reason;
};

// Prepares `sql` through the statement cache, binds `values` in order and
// maps every row. A row that breaks the reading rules fails the query, or,
// when `skipped` is given, is left out and recorded there.
Result<std::vector<Vandu>> query_items(VaultDb& db, std::string_view sql, const std::vector<SqlValue>& values,
                                       std::vector<SkippedRow>* skipped = nullptr);

// The item whose uid is exactly `uid`, or none.
Result<std::optional<Vandu>> get_item(VaultDb& db, const std::string& uid);

// Uids beginning with `prefix` (ASCII case ignored), ascending, at most
// `limit`. "%", "_" and "\" in the prefix match only themselves.
Result<std::vector<std::string>> uid_prefix_matches(VaultDb& db, const std::string& prefix, int64_t limit);

// How many uids begin with `prefix`, under the same rules.
Result<int64_t> count_prefix_matches(VaultDb& db, const std::string& prefix);

Result<int64_t> count_items(VaultDb& db);
Result<int64_t> count_pending(VaultDb& db);

struct VaultTotals {
  int64_t bytes = 0;     // sum of byte_size
  int64_t promoted = 0;  // sum of promoted
};
Result<VaultTotals> vault_totals(VaultDb& db);

// Tag text -> occurrences, in ascending byte order of the tag.
using TagCountMap = std::map<std::string, uint64_t>;
struct TagCounts {
  TagCountMap user;
  TagCountMap machine;
};
Result<TagCounts> tag_counts(VaultDb& db);

}  // namespace vandu
