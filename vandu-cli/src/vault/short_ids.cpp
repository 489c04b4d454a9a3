/*
 * Looks up each uid's nearest neighbours below and above it in uid order with two single-row
 * queries, then takes the shortest whole-character prefix that is at least kShortIdChars long and
 * longer than the prefix it shares with either neighbour. short_ids does this item by item and
 * stops at the first error.
 */
#include "vault/short_ids.h"

#include <algorithm>

#include "util/text.h"

namespace vandu {
namespace {

// The unique index on uid answers both in one seek.
constexpr std::string_view kPreviousUid = "SELECT max(uid) FROM vandus WHERE uid < ?1";
// An aggregate always gives one row; its value is NULL when no uid lies on that side.
constexpr std::string_view kNextUid = "SELECT min(uid) FROM vandus WHERE uid > ?1";

// Folds only A to Z, so bytes of multi-byte UTF-8 characters are compared as they are.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Counts bytes, not characters: "01AB" against "01ab9" gives 4.
std::size_t common_prefix_bytes(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && ascii_lower(a[n]) == ascii_lower(b[n])) ++n;
  return n;
}

// Gives the first column of the single row, or an empty string when step reports no row.
Result<std::string> neighbour(VaultDb& db, std::string_view sql, const std::string& uid) {
  auto stmt = db.prepare(sql);
  if (!stmt) return std::move(stmt).take_error();
  if (Status bound = stmt->bind(1, uid); !bound) return std::move(bound).take_error();
  auto row = stmt->step();
  if (!row) return std::move(row).take_error();
  return *row ? stmt->column_text(0) : std::string();
}

}  // namespace

// Example: a uid that shares 9 bytes with `before` and 3 with `after` needs 10 bytes, so `shown`
// grows one character at a time from kShortIdChars until it has 10 bytes or is the whole uid.
std::string shortest_unique_prefix(std::string_view uid, std::string_view before, std::string_view after) {
  // One byte past the longest prefix shared with a neighbour tells them apart.
  const std::size_t needed = std::max(common_prefix_bytes(uid, before), common_prefix_bytes(uid, after)) + 1;
  std::size_t chars = kShortIdChars;
  std::string shown = truncate_chars(uid, chars);
  while (shown.size() < needed && shown.size() < uid.size()) shown = truncate_chars(uid, ++chars);
  return shown;
}

Result<std::string> short_id(VaultDb& db, const std::string& uid) {
  auto before = neighbour(db, kPreviousUid, uid);
  if (!before) return before;
  auto after = neighbour(db, kNextUid, uid);
  if (!after) return after;
  return shortest_unique_prefix(uid, *before, *after);
}

Result<std::vector<std::string>> short_ids(VaultDb& db, const std::vector<Vandu>& items) {
  std::vector<std::string> shown;
  shown.reserve(items.size());
  for (const Vandu& item : items) {
    auto one = short_id(db, item.uid);
    if (!one) return std::move(one).take_error();
    shown.push_back(std::move(*one));
  }
  return shown;
}

}  // namespace vandu
