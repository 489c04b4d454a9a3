/*
 * Builds a test vandus.db with raw SQLite calls and fills it row by row. The constructor opens the
 * database and creates every table at once, in the shape the FixtureSchema asks for. insert binds
 * each Cell by the type it holds and, when asked, adds matching full-text rows. All helpers share
 * one connection, and a failed prepare or exec throws std::runtime_error carrying the SQLite
 * message.
 */
#include "vault_fixture.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace vandu::testing {
namespace {

// The column order here, the names in insert's SQL and its cells array must agree, so a new column
// has to be added in all three.
constexpr const char* kItemTableColumns =
    "uid TEXT NOT NULL UNIQUE, created_at INTEGER, updated_at INTEGER, kind TEXT, source TEXT, "
    "promoted INTEGER, byte_size INTEGER, device TEXT, mime TEXT, filename TEXT, blob_key TEXT, "
    "content_hash INTEGER, have_blob INTEGER DEFAULT 0, tags TEXT, user_tags TEXT, title TEXT, note TEXT, "
    "content TEXT, preview TEXT, attachments TEXT";

// Null is the remaining alternative and binds as NULL. SQLITE_TRANSIENT makes SQLite copy the text
// before the statement runs.
void bind_cell(sqlite3_stmt* stmt, int index, const Cell& cell) {
  if (const auto* i = std::get_if<int64_t>(&cell)) {
    sqlite3_bind_int64(stmt, index, *i);
  } else if (const auto* d = std::get_if<double>(&cell)) {
    sqlite3_bind_double(stmt, index, *d);
  } else if (const auto* s = std::get_if<std::string>(&cell)) {
    sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_null(stmt, index);
  }
}

// Parsing with exceptions off gives a discarded value for bad JSON, so non-text cells, bad JSON
// and non-arrays all give nothing. Non-string elements are skipped, so ["a",1,"b"] gives a and b.
std::vector<std::string> json_strings(const Cell& cell) {
  std::vector<std::string> out;
  const auto* text = std::get_if<std::string>(&cell);
  if (text == nullptr) return out;
  const auto value = nlohmann::json::parse(*text, nullptr, false);
  if (!value.is_array()) return out;
  for (const auto& element : value)
    if (element.is_string()) out.push_back(element.get<std::string>());
  return out;
}

// Joins with single spaces: {"a","b"} gives "a b", and no parts give an empty string.
std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? " " : "") + parts[i];
  return text;
}

}  // namespace

VaultFixture::VaultFixture(std::filesystem::path app_dir, FixtureSchema schema)
    : app_dir_(std::move(app_dir)), schema_(schema) {
  std::filesystem::create_directories(app_dir_);
  if (sqlite3_open(db_path().c_str(), &db_) != SQLITE_OK)
    throw std::runtime_error("cannot create test vault");
  // Waits up to five seconds instead of failing at once when another connection holds a lock on
  // the file.
  sqlite3_busy_timeout(db_, 5000);
  create_schema();
}

VaultFixture::~VaultFixture() { sqlite3_close_v2(db_); }

void VaultFixture::create_schema() {
  std::string columns = kItemTableColumns;
  // With rich_first the column comes before uid; otherwise it comes after attachments.
  if (schema_.rich) columns = schema_.rich_first ? "rich TEXT, " + columns : columns + ", rich TEXT";
  exec("CREATE TABLE vandus (" + columns + ")");
  if (schema_.fts) exec("CREATE VIRTUAL TABLE vandus_fts USING fts5(uid UNINDEXED, body, tags)");
  if (schema_.tri)
    exec("CREATE VIRTUAL TABLE vandus_tri USING fts5(uid UNINDEXED, body, tokenize='trigram')");
  exec("CREATE TABLE vectors (uid TEXT NOT NULL, model TEXT, dim INTEGER, data BLOB)");
  exec(
      "CREATE TABLE pending_ops (uid TEXT NOT NULL, op TEXT NOT NULL, queued_at INTEGER NOT NULL, "
      "UNIQUE(uid, op))");
  exec(
      "CREATE TABLE sync_rejections (uid TEXT NOT NULL, op TEXT NOT NULL, reason TEXT, rejected_at INTEGER)");
}

void VaultFixture::insert(const FixtureRow& row, bool index) {
  const Cell* cells[] = {&row.created_at,   &row.updated_at, &row.kind,    &row.source,     &row.promoted,
                         &row.byte_size,    &row.device,     &row.mime,    &row.filename,   &row.blob_key,
                         &row.content_hash, &row.have_blob,  &row.tags,    &row.user_tags,  &row.title,
                         &row.note,         &row.content,    &row.preview, &row.attachments};
  std::string sql =
      "INSERT INTO vandus (uid, created_at, updated_at, kind, source, promoted, byte_size, device, mime, "
      "filename, blob_key, content_hash, have_blob, tags, user_tags, title, note, content, preview, "
      "attachments";
  std::string marks = "?";
  // One mark for uid and one per cell: 1 + 19 = 20 marks, or 21 with rich.
  for (std::size_t i = 0; i < std::size(cells); ++i) marks += ",?";
  if (schema_.rich) {
    sql += ", rich";
    marks += ",?";
  }
  sql += ") VALUES (" + marks + ")";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db_));
  // uid takes position 1, so the cells bind from 2 in array order, matching the column names in
  // the SQL.
  sqlite3_bind_text(stmt, 1, row.uid.data(), static_cast<int>(row.uid.size()), SQLITE_TRANSIENT);
  int marker = 2;
  for (const Cell* cell : cells) bind_cell(stmt, marker++, *cell);
  if (schema_.rich) bind_cell(stmt, marker, row.rich);
  // The statement is finalized before the result is checked, so a failed step still releases it;
  // db_ keeps the error message.
  const int rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));

  // With index false only the vandus row is written, and the full-text tables do not hold it.
  if (!index) return;
  std::vector<std::string> body;
  for (const Cell* cell : {&row.content, &row.title, &row.preview, &row.filename, &row.note})
    if (const auto* text = std::get_if<std::string>(cell)) body.push_back(*text);
  std::vector<std::string> tags = json_strings(row.tags);
  for (std::string& tag : json_strings(row.user_tags)) tags.push_back(std::move(tag));
  // Index rows are written as SQL literals, so each single quote is doubled: it's becomes 'it''s'.
  const auto quote = [](const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  };
  if (schema_.fts) {
    exec("INSERT INTO vandus_fts (uid, body, tags) VALUES (" + quote(row.uid) + "," + quote(joined(body)) +
         "," + quote(joined(tags)) + ")");
  }
  if (schema_.tri) {
    // The trigram table has no tags column, so the tags follow the body after one space; an empty
    // body leaves a leading space.
    exec("INSERT INTO vandus_tri (uid, body) VALUES (" + quote(row.uid) + "," +
         quote(joined(body) + " " + joined(tags)) + ")");
  }
}

// Queuing the same uid and op twice breaks UNIQUE(uid, op), and exec throws.
void VaultFixture::queue(const std::string& uid, const std::string& op, int64_t queued_at) {
  exec("INSERT INTO pending_ops (uid, op, queued_at) VALUES ('" + uid + "','" + op + "'," +
       std::to_string(queued_at) + ")");
}

void VaultFixture::reject(const std::string& uid, const std::string& op) {
  exec("INSERT INTO sync_rejections (uid, op, reason, rejected_at) VALUES ('" + uid + "','" + op +
       "','test',0)");
}

void VaultFixture::exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    // sqlite3_exec can leave message null, hence the fallback. The message is freed before the
    // throw.
    std::string text = message != nullptr ? message : "sqlite error";
    sqlite3_free(message);
    throw std::runtime_error(text + " in: " + sql);
  }
}

std::vector<std::vector<std::string>> VaultFixture::rows(const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
  std::vector<std::vector<std::string>> out;
  // Any result other than a row ends the loop, so rows read before a step error are still
  // returned.
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const auto* text = sqlite3_column_text(stmt, i);
      // Columns are read as text, so integers come back as decimal strings and SQL NULL as "NULL".
      // A stored text "NULL" looks the same.
      row.push_back(text == nullptr ? "NULL" : reinterpret_cast<const char*>(text));
    }
    out.push_back(std::move(row));
  }
  sqlite3_finalize(stmt);
  return out;
}

std::optional<int64_t> VaultFixture::integer(const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
  std::optional<int64_t> value;
  // Only the first row is read; no row or a NULL first column leaves value empty.
  if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
    value = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return value;
}

std::optional<std::string> VaultFixture::text(const std::string& sql) {
  const auto all = rows(sql);
  // Because rows spells NULL as "NULL", a stored text "NULL" also gives nullopt.
  if (all.empty() || all.front().empty() || all.front().front() == "NULL") return std::nullopt;
  return all.front().front();
}

int64_t VaultFixture::count(const std::string& table) {
  // COUNT(*) always yields one non-null row, so the 0 fallback is not reached; a missing table
  // throws from prepare.
  return integer("SELECT COUNT(*) FROM " + table).value_or(0);
}

}  // namespace vandu::testing
