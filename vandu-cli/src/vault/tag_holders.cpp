#include "vault/tag_holders.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "vault/vandu_item.h"

namespace vandu {
namespace {

// Only the rows whose lists can hold the tag are read as lists: a JSON
// string written without escapes is its text byte for byte, so a list
// holding the tag holds its bytes, unless the list has a backslash
// somewhere (an escape may spell any character). ?1: the tag.
constexpr std::string_view kTagLists =
    "SELECT uid, tags, user_tags FROM vandus\n"
    "  WHERE instr(tags, ?1) OR instr(user_tags, ?1) OR instr(tags, '\\') OR instr(user_tags, '\\')";

std::optional<std::string> text_column(const Statement& row, int column) {
  if (row.column_type(column) != SQLITE_TEXT) return std::nullopt;
  return row.column_text(column);
}

bool holds(const Statement& row, int column, const std::string& tag) {
  const std::vector<std::string> tags = parse_string_list(text_column(row, column));
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace

Result<std::vector<std::string>> uids_holding_tag(VaultDb& db, const std::string& tag) {
  auto stmt = db.prepare(kTagLists);
  if (!stmt) return std::move(stmt).take_error();
  if (Status bound = stmt->bind(1, tag); !bound) return std::move(bound).take_error();
  std::vector<std::string> uids;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::move(row).take_error();
    if (!*row) return uids;
    if (stmt->column_type(0) != SQLITE_TEXT) continue;
    if (holds(*stmt, 1, tag) || holds(*stmt, 2, tag)) uids.push_back(stmt->column_text(0));
  }
}

}  // namespace vandu
