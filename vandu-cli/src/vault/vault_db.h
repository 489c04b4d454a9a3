#pragma once
// The open vault: one SQLite connection to the desktop application's
// "vandus.db", with a cache of prepared statements. `vandu` never creates or
// changes the schema or any setting stored in the file; it reads and writes
// rows, and a bulk command sets this connection's own page cache and
// temporary storage (tune_for_batches).
//
//   auto db = open_vault();                 // vault_open.h; status 3 when vandus.db is missing
//   if (!db) return std::move(db).take_error();
//   auto stmt = db->prepare("SELECT COUNT(*) FROM vandus");
//   if (!stmt) return std::move(stmt).take_error();
//   auto row = stmt->step();                // Result<bool>: true when a row is ready
//   int64_t n = stmt->column_int64(0);
//
// Every statement except the transaction statements goes through prepare(),
// which keeps the 16 most recently used statements compiled. A Statement is
// a lease: it is reset and its bindings cleared when the lease ends.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "util/error.h"

namespace vandu {

inline constexpr std::size_t kStatementCacheCapacity = 16;
inline constexpr int kBusyTimeoutMs = 5000;

// A value bound to a "?" marker: NULL, a 64-bit integer, UTF-8 text or a double.
using SqlValue = std::variant<std::monostate, int64_t, std::string, double>;

// Text or NULL for an optional text field.
SqlValue sql_text(const std::optional<std::string>& text);

class Statement {
 public:
  struct Box;  // the compiled statement, shared with the cache
  Statement(std::shared_ptr<Box> box, sqlite3* db);
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  // `index` is 1-based, as SQLite numbers markers.
  Status bind(int index, const SqlValue& value);
  // Binds values to markers 1..n in order.
  Status bind_all(const std::vector<SqlValue>& values);
  // Binds text without copying it: `text` must stay as it is until the
  // statement is reset or the lease ends.
  Status bind_text_view(int index, std::string_view text);
  // Makes the statement ready to run again, its bindings cleared, within
  // the same lease: for a statement run once per row of a batch.
  void reset();
  // Runs to the next row: true when a row is ready, false when done.
  Result<bool> step();
  // Runs to completion, for statements that return no rows.
  Status run();

  int column_type(int column) const;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
  int64_t column_int64(int column) const;
  std::string column_text(int column) const;  // bytes as stored, "" for NULL
  // The same bytes without a copy, valid until the next step or reset.
  std::string_view column_view(int column) const;
  sqlite3_stmt* raw() const;

 private:
  std::shared_ptr<Box> box_;
  sqlite3* db_;
};

class VaultDb {
 public:
  // Opens `path` (READWRITE | CREATE | URI | NOMUTEX) with the busy timeout and
  // probes for the `rich` column: the bare connection, without the search
  // functions. open_vault() and open_vault_at() (vault_open.h) are the
  // normal entries.
  static Result<VaultDb> open_path(const std::filesystem::path& path);

  VaultDb(VaultDb&& other) noexcept;
  VaultDb& operator=(VaultDb&&) = delete;
  ~VaultDb();

  // The item table has a column named `rich` (decided when opened).
  bool has_rich() const { return has_rich_; }
  // A cached prepared statement for `sql`.
  Result<Statement> prepare(std::string_view sql);
  // Runs `sql` uncached: for "BEGIN DEFERRED", "COMMIT" and "ROLLBACK".
  Status execute(std::string_view sql);
  // For a command that writes many items in batches of a few hundred
  // milliseconds (commands/write_batches.h), on this connection only: with
  // a rollback journal, a page cache that holds what one batch changes, so
  // that SQLite writes no page before the commit (doing so mid-transaction
  // takes the exclusive lock early, which keeps the app's readers out until
  // the commit, and costs a flush of the journal each time); in any mode,
  // statement journals in memory instead of files in the system's
  // temporary folder.
  // A setting the connection refuses leaves SQLite's default: slower, not wrong.
  void tune_for_batches();
  // SQLite's message for the last failure on this connection.
  Error last_error() const;
  // A number that changes whenever another connection has committed a
  // change to the vault since it was last taken: a short read brings the
  // connection up to date first. Outside a transaction only; none when the
  // read fails (the vault busy past the busy timeout, say).
  std::optional<uint32_t> data_version();
  sqlite3* handle() const { return db_; }
  // The vault file as the user would name it.
  std::string file_name() const;

 private:
  explicit VaultDb(sqlite3* db) : db_(db) {}
  struct CacheEntry {
    std::string sql;
    std::shared_ptr<Statement::Box> box;
  };
  sqlite3* db_ = nullptr;
  bool has_rich_ = false;
  std::list<CacheEntry> cache_;  // most recently used first
};

// Points SQLite at the process heap (platform/process_heap.h) and turns off
// its memory statistics, which nothing reads and which cost a lock around
// every allocation. Only before SQLite is first used: once, in main; later it
// fails and SQLite keeps its defaults.
Status configure_sqlite_memory();

// Runs `body` inside "BEGIN DEFERRED" ... "COMMIT"; on any error (of the body
// or of COMMIT) rolls back and returns that error.
Status with_transaction(VaultDb& db, const std::function<Status()>& body);

}  // namespace vandu
