#include "vault/vault_reads.h"

#include <cmath>

#include <functional>

#include "util/text.h"

namespace vandu {
namespace {

enum Column : int {
  kUid,
  CREATED_AT,
  UPDATED_AT,
  KIND,
  SOURCE,
  PROMOTED,
  BYTE_SIZE,
  DEVICE,
  MIME,
  FILENAME,
  BLOB_KEY,
  HAVE_BLOB,
  TAGS,
  USER_TAGS,
  TITLE,
  NOTE,
  CONTENT,
  PREVIEW,
  ATTACHMENTS,
};

// What a stored value is, as a message says it.
const char* stored_as(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "an integer";
    case SQLITE_FLOAT:
      return "a real number";
    case SQLITE_TEXT:
      return "text";
    case SQLITE_BLOB:
      return "binary data";
    default:
      return "NULL";
  }
}

std::string column_name(const Statement& row, int column) {
  const char* name = sqlite3_column_name(row.raw(), column);
  return name != nullptr ? name : std::to_string(column);
}

// "its created_at is NULL, not an integer": the column as the vault names it.
Error type_error(const Statement& row, int column, std::string_view wanted) {
  return Error("its " + column_name(row, column) + " is " + stored_as(row.column_type(column)) + ", not " +
               std::string(wanted));
}

Result<int64_t> required_integer(const Statement& row, int column) {
  if (row.column_type(column) != SQLITE_INTEGER) return type_error(row, column, "an integer");
  return row.column_int64(column);
}

// An integer column that the vault's schema lets be NULL: NULL reads as `absent`.
Result<int64_t> nullable_integer(const Statement& row, int column, int64_t absent) {
  if (row.column_type(column) == SQLITE_NULL) return absent;
  return required_integer(row, column);
}

Result<std::optional<std::string>> optional_text(const Statement& row, int column) {
  const int type = row.column_type(column);
  if (type == SQLITE_NULL) return std::optional<std::string>();
  if (type != SQLITE_TEXT) return type_error(row, column, "text");
  std::string text = row.column_text(column);
  if (!is_valid_utf8(text)) return Error("its " + column_name(row, column) + " is not valid UTF-8 text");
  return std::optional<std::string>(std::move(text));
}

// A total over a column: SUM gives a real number when some stored value
// is not an integer (text, say); the total is then rounded.
Result<int64_t> total(const Statement& row, int column) {
  if (row.column_type(column) == SQLITE_FLOAT)
    return static_cast<int64_t>(std::llround(sqlite3_column_double(row.raw(), column)));
  return required_integer(row, column);
}

// A statement over columns that need no mapping: one integer result.
Result<int64_t> single_integer(VaultDb& db, std::string_view sql) {
  auto stmt = db.prepare(sql);
  if (!stmt) return std::move(stmt).take_error();
  auto row = stmt->step();
  if (!row) return std::move(row).take_error();
  if (!*row) return Error("query returned no rows");
  return required_integer(*stmt, 0);
}

std::string escape_like(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

Result<Vandu> item_from_row(const Statement& row) {
  Vandu item;
  std::optional<std::string> kind, source, tags, user_tags, attachments;
  const auto integer = [&](int64_t& field) {
    return [&row, &field](int column) -> Status {
      auto value = required_integer(row, column);
      if (!value) return std::move(value).take_error();
      field = *value;
      return {};
    };
  };
  // The schema lets a size be NULL; such an item is still shown, as size 0.
  const auto size = [&row, &item](int column) -> Status {
    auto value = nullable_integer(row, column, 0);
    if (!value) return std::move(value).take_error();
    item.byte_size = *value;
    return {};
  };
  int64_t promoted = 0, have_blob = 0;
  const auto text = [&](std::optional<std::string>& field) {
    return [&row, &field](int column) -> Status {
      auto value = optional_text(row, column);
      if (!value) return std::move(value).take_error();
      field = std::move(*value);
      return {};
    };
  };
  std::optional<std::string> uid;
  const auto required_text = [&row, &uid](int column) -> Status {
    if (row.column_type(column) != SQLITE_TEXT) return type_error(row, column, "text");
    auto value = optional_text(row, column);
    if (!value) return std::move(value).take_error();
    uid = std::move(*value);
    return {};
  };

  // One reader per column, in column order, so the first bad column is the one reported.
  const std::function<Status(int)> readers[kItemColumnCount] = {
      required_text,
      integer(item.created_at),
      integer(item.updated_at),
      text(kind),
      text(source),
      integer(promoted),
      size,
      text(item.device),
      text(item.mime),
      text(item.filename),
      text(item.blob_key),
      integer(have_blob),
      text(tags),
      text(user_tags),
      text(item.title),
      text(item.note),
      text(item.content),
      text(item.preview),
      text(attachments),
  };
  for (int column = 0; column < kItemColumnCount; ++column)
    if (Status read = readers[column](column); !read) return std::move(read).take_error();

  item.uid = std::move(*uid);
  if (kind) item.kind = std::move(*kind);
  if (source) item.source = std::move(*source);
  item.promoted = promoted != 0;
  item.have_blob = have_blob != 0;
  item.tags = parse_string_list(tags);
  item.user_tags = parse_string_list(user_tags);
  item.attachments = parse_attachments(attachments);
  return item;
}

Result<std::vector<Vandu>> query_items(VaultDb& db, std::string_view sql, const std::vector<SqlValue>& values,
                                       std::vector<SkippedRow>* skipped) {
  auto stmt = db.prepare(sql);
  if (!stmt) return std::move(stmt).take_error();
  if (Status bound = stmt->bind_all(values); !bound) return std::move(bound).take_error();
  std::vector<Vandu> items;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::move(row).take_error();
    if (!*row) return items;
    auto item = item_from_row(*stmt);
    if (item) {
      items.push_back(std::move(*item));
    } else if (skipped != nullptr) {
      skipped->push_back({stmt->column_text(0), item.error().display()});
    } else {
      return std::move(item).take_error().context("vandu " + stmt->column_text(0) + " in " + db.file_name() +
                                                  " cannot be read");
    }
  }
}

Result<std::optional<Vandu>> get_item(VaultDb& db, const std::string& uid) {
  const std::string sql = "SELECT " + std::string(kItemColumns) + " FROM vandus r WHERE r.uid = ?1";
  auto items = query_items(db, sql, {uid});
  if (!items) return std::move(items).take_error();
  if (items->empty()) return std::optional<Vandu>();
  return std::optional<Vandu>(std::move(items->front()));
}

Result<std::vector<std::string>> uid_prefix_matches(VaultDb& db, const std::string& prefix, int64_t limit) {
  // Escaped so that "%" or "_" typed by a user match only themselves.
  auto stmt = db.prepare("SELECT uid FROM vandus WHERE uid LIKE ?1 ESCAPE '\\' ORDER BY uid LIMIT ?2");
  if (!stmt) return std::move(stmt).take_error();
  if (Status bound = stmt->bind_all({escape_like(prefix) + "%", limit}); !bound)
    return std::move(bound).take_error();
  std::vector<std::string> uids;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::move(row).take_error();
    if (!*row) return uids;
    auto uid = optional_text(*stmt, 0);
    if (!uid) return std::move(uid).take_error();
    if (!*uid) return type_error(*stmt, 0, "text");
    uids.push_back(std::move(**uid));
  }
}

Result<int64_t> count_prefix_matches(VaultDb& db, const std::string& prefix) {
  auto stmt = db.prepare("SELECT COUNT(*) FROM vandus WHERE uid LIKE ?1 ESCAPE '\\'");
  if (!stmt) return std::move(stmt).take_error();
  if (Status bound = stmt->bind(1, escape_like(prefix) + "%"); !bound) return std::move(bound).take_error();
  auto row = stmt->step();
  if (!row) return std::move(row).take_error();
  return *row ? stmt->column_int64(0) : 0;
}

Result<int64_t> count_items(VaultDb& db) { return single_integer(db, "SELECT COUNT(*) FROM vandus"); }

Result<int64_t> count_pending(VaultDb& db) { return single_integer(db, "SELECT COUNT(*) FROM pending_ops"); }

Result<VaultTotals> vault_totals(VaultDb& db) {
  auto stmt = db.prepare("SELECT COALESCE(SUM(byte_size),0), COALESCE(SUM(promoted),0) FROM vandus");
  if (!stmt) return std::move(stmt).take_error();
  auto row = stmt->step();
  if (!row) return std::move(row).take_error();
  if (!*row) return Error("query returned no rows");
  auto bytes = total(*stmt, 0);
  if (!bytes) return std::move(bytes).take_error();
  auto promoted = total(*stmt, 1);
  if (!promoted) return std::move(promoted).take_error();
  return VaultTotals{*bytes, *promoted};
}

Result<TagCounts> tag_counts(VaultDb& db) {
  auto stmt = db.prepare("SELECT tags, user_tags FROM vandus");
  if (!stmt) return std::move(stmt).take_error();
  TagCounts counts;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::move(row).take_error();
    if (!*row) return counts;
    auto tags = optional_text(*stmt, 0);
    if (!tags) return std::move(tags).take_error();
    auto user_tags = optional_text(*stmt, 1);
    if (!user_tags) return std::move(user_tags).take_error();
    for (const std::string& tag : parse_string_list(*tags)) ++counts.machine[tag];
    for (const std::string& tag : parse_string_list(*user_tags)) ++counts.user[tag];
  }
}

}  // namespace vandu
