/*
 * Reads items and vault-wide figures through the connection's statement cache. item_from_row
 * checks each selected column's storage type and UTF-8 in column order and builds a Vandu, naming
 * the first bad column as the vault names it. query_items steps a statement over the item columns
 * and either stops at the first unreadable row, naming its uid and the vault file, or, given a
 * skipped list, records that row and goes on. The prefix lookups escape LIKE wildcards, and the
 * totals turn a real-number SUM back into an integer. Each function prepares its own statement,
 * whose lease ends when it returns.
 */
#include "vault/vault_reads.h"

#include <cmath>
#include <limits>

#include "util/text.h"

namespace vandu {
namespace {

// Indexes into the select list: the order must match kItemColumns and kReads below; kUid is 0,
// which is why query_items names a row by column 0.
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

// The name comes from the statement's select list, so an alias wins; a column SQLite cannot name
// is given as its number.
std::string column_name(const Statement& row, int column) {
  const char* name = sqlite3_column_name(row.raw(), column);
  return name != nullptr ? name : std::to_string(column);
}

// "its created_at is NULL, not an integer": the column as the vault names it.
Error type_error(const Statement& row, int column, std::string_view wanted) {
  return Error("its " + column_name(row, column) + " is " + stored_as(row.column_type(column)) + ", not " +
               std::string(wanted));
}

// No coercion: a stored text "12" or real 1.0 is an error here, where column_int64 alone would
// silently convert it.
Result<int64_t> required_integer(const Statement& row, int column) {
  if (row.column_type(column) != SQLITE_INTEGER) return type_error(row, column, "an integer");
  return row.column_int64(column);
}

// An integer column that the vault's schema lets be NULL: NULL reads as `absent`.
Result<int64_t> nullable_integer(const Statement& row, int column, int64_t absent) {
  if (row.column_type(column) == SQLITE_NULL) return absent;
  return required_integer(row, column);
}

// NULL gives an empty optional and is never an error; a number or blob is, and so is text that is
// not valid UTF-8.
Result<std::optional<std::string>> optional_text(const Statement& row, int column) {
  const int type = row.column_type(column);
  if (type == SQLITE_NULL) return std::optional<std::string>();
  if (type != SQLITE_TEXT) return type_error(row, column, "text");
  std::string text = row.column_text(column);
  if (!is_valid_utf8(text)) return Error("its " + column_name(row, column) + " is not valid UTF-8 text");
  return std::optional<std::string>(std::move(text));
}

// A total over a column: SUM gives a real number when some stored value
// is not an integer (text, say); the total is then rounded, and held to the
// range of an integer (a stored 1e300 counts as the largest one).
Result<int64_t> total(const Statement& row, int column) {
  // Example: a sum of 2.5 becomes 3 and -2.5 becomes -3, since llround rounds halves away from
  // zero; an integer sum is returned as it is.
  if (row.column_type(column) != SQLITE_FLOAT) return required_integer(row, column);
  const double sum = sqlite3_column_double(row.raw(), column);
  // 2^63, the first real number past the largest integer; -2^63 is the smallest one.
  constexpr double kIntegerBound = 9223372036854775808.0;
  // A NaN sum counts as 0; the casts below would have no defined result for it or for out-of-range
  // values.
  if (std::isnan(sum)) return int64_t{0};
  if (sum >= kIntegerBound) return std::numeric_limits<int64_t>::max();
  if (sum <= -kIntegerBound) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::llround(sum));
}

// A statement over columns that need no mapping: one integer result.
Result<int64_t> single_integer(VaultDb& db, std::string_view sql) {
  // A statement that yields no row is an error; COUNT(*) always yields one.
  auto stmt = db.prepare(sql);
  if (!stmt) return std::move(stmt).take_error();
  auto row = stmt->step();
  if (!row) return std::move(row).take_error();
  if (!*row) return Error("query returned no rows");
  return required_integer(*stmt, 0);
}

// Example: "a_b%" becomes "a\_b\%" and a backslash is doubled, because the queries below name
// backslash as the ESCAPE character.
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
  // How each column is read, in column order, so that the first bad column
  // is the one reported.
  enum class Read : uint8_t { Uid, Integer, Size, Text };
  // One entry per Column: the two timestamps, promoted and have_blob must be integers; byte_size
  // may also be NULL; every other column is text or NULL.
  static constexpr Read kReads[kItemColumnCount] = {
      Read::Uid,  Read::Integer, Read::Integer, Read::Text, Read::Text,    Read::Integer, Read::Size,
      Read::Text, Read::Text,    Read::Text,    Read::Text, Read::Integer, Read::Text,    Read::Text,
      Read::Text, Read::Text,    Read::Text,    Read::Text, Read::Text};
  // Each column fills only the array its kind of read uses; the other entry stays empty or zero.
  std::optional<std::string> texts[kItemColumnCount];
  int64_t integers[kItemColumnCount] = {};
  for (int column = 0; column < kItemColumnCount; ++column) {
    switch (kReads[column]) {
      case Read::Uid:
      case Read::Text: {
        // optional_text alone would accept a NULL uid, and texts[kUid] is dereferenced below, so
        // the uid must be stored as text.
        if (kReads[column] == Read::Uid && row.column_type(column) != SQLITE_TEXT)
          return type_error(row, column, "text");
        auto value = optional_text(row, column);
        if (!value) return std::move(value).take_error();
        texts[column] = std::move(*value);
        break;
      }
      case Read::Integer:
      case Read::Size: {
        // The schema lets a size be NULL; such an item is still shown, as size 0.
        auto value =
            kReads[column] == Read::Size ? nullable_integer(row, column, 0) : required_integer(row, column);
        if (!value) return std::move(value).take_error();
        integers[column] = *value;
        break;
      }
    }
  }
  // The item is built only after every column has passed, so a bad row never yields a partial
  // Vandu.
  Vandu item;
  item.uid = std::move(*texts[kUid]);
  item.created_at = integers[CREATED_AT];
  item.updated_at = integers[UPDATED_AT];
  // A NULL kind or source keeps the defaults set in Vandu, "string" and "clipboard".
  if (texts[KIND]) item.kind = std::move(*texts[KIND]);
  if (texts[SOURCE]) item.source = std::move(*texts[SOURCE]);
  item.promoted = integers[PROMOTED] != 0;
  item.byte_size = integers[BYTE_SIZE];
  item.device = std::move(texts[DEVICE]);
  item.mime = std::move(texts[MIME]);
  item.filename = std::move(texts[FILENAME]);
  item.blob_key = std::move(texts[BLOB_KEY]);
  item.have_blob = integers[HAVE_BLOB] != 0;
  // Malformed JSON in a list column gives an empty list here, not an error, so such a row still
  // reads.
  item.tags = parse_string_list(texts[TAGS]);
  item.user_tags = parse_string_list(texts[USER_TAGS]);
  item.title = std::move(texts[TITLE]);
  item.note = std::move(texts[NOTE]);
  item.content = std::move(texts[CONTENT]);
  item.preview = std::move(texts[PREVIEW]);
  item.attachments = parse_attachments(texts[ATTACHMENTS]);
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
    // Only a failure of item_from_row is skipped; a failure of step itself ends the whole query.
    if (item) {
      items.push_back(std::move(*item));
    } else if (skipped != nullptr) {
      // column_text gives "" when the uid is NULL, so such a skipped row carries an empty uid.
      skipped->push_back({stmt->column_text(0), item.error().display()});
    } else {
      return std::move(item).take_error().context("vandu " + stmt->column_text(0) + " in " + db.file_name() +
                                                  " cannot be read");
    }
  }
}

Result<std::optional<Vandu>> get_item(VaultDb& db, const std::string& uid) {
  // Built once, so every call passes the same text and the cache can hand back the already
  // compiled statement.
  static const std::string sql = "SELECT " + std::string(kItemColumns) + " FROM vandus r WHERE r.uid = ?1";
  auto items = query_items(db, sql, {uid});
  if (!items) return std::move(items).take_error();
  if (items->empty()) return std::optional<Vandu>();
  return std::optional<Vandu>(std::move(items->front()));
}

Result<std::vector<std::string>> uid_prefix_matches(VaultDb& db, const std::string& prefix, int64_t limit) {
  // Escaped so that "%" or "_" typed by a user match only themselves.
  auto stmt = db.prepare("SELECT uid FROM vandus WHERE uid LIKE ?1 ESCAPE '\\' ORDER BY uid LIMIT ?2");
  if (!stmt) return std::move(stmt).take_error();
  // The trailing "%" is appended after escaping, so it stays the only wildcard; limit is bound as
  // a 64-bit integer.
  if (Status bound = stmt->bind_all({escape_like(prefix) + "%", limit}); !bound)
    return std::move(bound).take_error();
  std::vector<std::string> uids;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::move(row).take_error();
    if (!*row) return uids;
    auto uid = optional_text(*stmt, 0);
    if (!uid) return std::move(uid).take_error();
    // A NULL uid is reported as a type error rather than being skipped.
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
  // The 0 for no row keeps the result defined even though COUNT(*) returns a row.
  return *row ? stmt->column_int64(0) : 0;
}

Result<int64_t> count_items(VaultDb& db) { return single_integer(db, "SELECT COUNT(*) FROM vandus"); }

Result<int64_t> count_pending(VaultDb& db) { return single_integer(db, "SELECT COUNT(*) FROM pending_ops"); }

Result<VaultTotals> vault_totals(VaultDb& db) {
  // COALESCE turns the NULL that SUM gives over an empty table into 0, which total then reads as
  // an integer.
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
    // A tag column holding non-text or invalid UTF-8 fails the whole count; JSON that does not
    // parse only adds nothing for that row.
    auto tags = optional_text(*stmt, 0);
    if (!tags) return std::move(tags).take_error();
    auto user_tags = optional_text(*stmt, 1);
    if (!user_tags) return std::move(user_tags).take_error();
    for (const std::string& tag : parse_string_list(*tags)) ++counts.machine[tag];
    for (const std::string& tag : parse_string_list(*user_tags)) ++counts.user[tag];
  }
}

}  // namespace vandu
