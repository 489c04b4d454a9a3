#include "vault/vault_db.h"

#include <optional>
#include <system_error>
#include <utility>

#include "platform/process_heap.h"
#include "vault/folders.h"

namespace vandu {
namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
// One row: how many columns the item table has (none when the file holds no
// such table) and whether one of them is `rich`.
constexpr std::string_view kTableProbe =
    "SELECT COUNT(*), COALESCE(SUM(name = 'rich'), 0) FROM pragma_table_info('vandus')";
constexpr std::string_view kBusyProblem =
    " is busy: another program (such as the Vandu app) is writing to it; try again in a moment";

// What SQLite calls a name that a statement of ours needs and the vault
// lacks, and how the message names it.
constexpr std::pair<std::string_view, std::string_view> kMissingNames[] = {
    {"no such column: ", "no column "},
    {"no such table: ", "no table "},
};

// An insert into a table without the column.
constexpr std::string_view kNoColumnNamed = " has no column named ";

// What a statement's compile error says the vault lacks ("no column note"),
// without the alias of a qualified name; none for any other error.
std::optional<std::string> missing_name(const std::string& message) {
  for (const auto& [said, named] : kMissingNames) {
    if (!message.starts_with(said)) continue;
    std::string name = message.substr(said.size());
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
    return std::string(named) + name;
  }
  if (const auto at = message.find(kNoColumnNamed); message.starts_with("table ") && at != std::string::npos)
    return "no column " + message.substr(at + kNoColumnNamed.size());
  return std::nullopt;
}

// The vault file, as the user would name it; empty for a database with no file.
std::string file_of(sqlite3* db) {
  const char* name = sqlite3_db_filename(db, "main");
  return name != nullptr && *name != '\0' ? display_path(name) : std::string();
}

// What is wrong with the vault file, by the class of SQLite's error, in
// front of SQLite's own message; every other failure names the file alone.
struct FileProblem {
  int code;
  std::string_view what;  // follows the file's name
};
constexpr FileProblem kFileProblems[] = {
    {SQLITE_READONLY, " is read-only"},
    {SQLITE_CORRUPT, " is damaged"},
    {SQLITE_NOTADB, " is not a Vandu vault"},
    {SQLITE_CANTOPEN, " cannot be opened"},
    {SQLITE_IOERR, " cannot be read or written"},
    {SQLITE_FULL, " cannot grow: the disk is full"},
    {SQLITE_PERM, " may not be accessed"},
    {SQLITE_AUTH, " may not be accessed"},
    {SQLITE_NOLFS, " is too large for this system"},
    {SQLITE_PROTOCOL, " is locked in a way this program cannot follow"},
};

// SQLite's message, with the vault file named and what is wrong with it: a
// lock that another connection held past the busy timeout also says what
// the user can do about it, and a statement that the vault's tables do not
// fit says what they lack. Only our own statement texts are compiled
// (`compiling`), so a missing name there is the vault's schema, never a
// search term.
Error sqlite_error(sqlite3* db, bool compiling = false) {
  if (db == nullptr) return Error("out of memory");
  const std::string message = sqlite3_errmsg(db);
  const int code = sqlite3_extended_errcode(db) & 0xFF;
  const std::string file = file_of(db);
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
    return Error(message).context("the vault" + (file.empty() ? "" : " " + file) + std::string(kBusyProblem));
  if (file.empty() || code == SQLITE_NOMEM || code == SQLITE_INTERRUPT) return Error(message);
  for (const FileProblem& problem : kFileProblems)
    if (problem.code == code) return Error(message).context(file + std::string(problem.what));
  if (compiling)
    if (auto lacks = missing_name(message)) return Error(*lacks).context(file + " has another schema");
  return Error(message).context(file);
}

std::string not_a_vault(const std::filesystem::path& path) {
  return display_path(path) + " is not a Vandu vault";
}

// SQLite's allocator interface, over the process heap. SQLite sizes blocks
// with int; a negative size never reaches these.
void* sqlite_allocate(int bytes) { return heap_allocate(static_cast<std::size_t>(bytes)); }
void sqlite_free(void* block) { heap_free(block); }
void* sqlite_reallocate(void* block, int bytes) {
  return heap_reallocate(block, static_cast<std::size_t>(bytes));
}
int sqlite_block_size(void* block) { return static_cast<int>(heap_block_size(block)); }
// The heap aligns every block to 16 bytes; SQLite asks only that sizes round up to 8.
int sqlite_round_up(int bytes) { return (bytes + 7) & ~7; }
int sqlite_memory_init(void*) { return SQLITE_OK; }
void sqlite_memory_shutdown(void*) {}

constexpr sqlite3_mem_methods kSqliteMemory = {sqlite_allocate,        sqlite_free,     sqlite_reallocate,
                                               sqlite_block_size,      sqlite_round_up, sqlite_memory_init,
                                               sqlite_memory_shutdown, nullptr};

}  // namespace

Status configure_sqlite_memory() {
  if (sqlite3_config(SQLITE_CONFIG_MALLOC, &kSqliteMemory) != SQLITE_OK ||
      sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK)
    return Error("SQLite was already in use");
  return {};
}

struct Statement::Box {
  sqlite3_stmt* stmt = nullptr;
  bool in_use = false;
  ~Box() { sqlite3_finalize(stmt); }
};

SqlValue sql_text(const std::optional<std::string>& text) {
  if (!text) return std::monostate{};
  return *text;
}

Statement::Statement(std::shared_ptr<Box> box, sqlite3* db) : box_(std::move(box)), db_(db) {
  box_->in_use = true;
}

Statement::Statement(Statement&& other) noexcept : box_(std::move(other.box_)), db_(other.db_) {}

Statement::~Statement() {
  if (!box_) return;
  sqlite3_reset(box_->stmt);
  sqlite3_clear_bindings(box_->stmt);
  box_->in_use = false;
}

Status Statement::bind(int index, const SqlValue& value) {
  int rc = SQLITE_OK;
  if (const auto* number = std::get_if<int64_t>(&value)) {
    rc = sqlite3_bind_int64(box_->stmt, index, *number);
  } else if (const auto* real = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(box_->stmt, index, *real);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    rc = sqlite3_bind_text64(box_->stmt, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } else {
    rc = sqlite3_bind_null(box_->stmt, index);
  }
  if (rc != SQLITE_OK) return sqlite_error(db_);
  return {};
}

Status Statement::bind_text_view(int index, std::string_view text) {
  // An empty view may have no data pointer; SQLite would bind NULL for it.
  const char* bytes = text.data() != nullptr ? text.data() : "";
  if (sqlite3_bind_text64(box_->stmt, index, bytes, text.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
    return sqlite_error(db_);
  return {};
}

void Statement::reset() {
  sqlite3_reset(box_->stmt);
  sqlite3_clear_bindings(box_->stmt);
}

Status Statement::bind_all(const std::vector<SqlValue>& values) {
  for (std::size_t i = 0; i < values.size(); ++i)
    if (Status s = bind(static_cast<int>(i + 1), values[i]); !s) return s;
  return {};
}

Result<bool> Statement::step() {
  const int rc = sqlite3_step(box_->stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return sqlite_error(db_);
}

Status Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return std::move(row).take_error();
    if (!*row) return {};
  }
}

int Statement::column_type(int column) const { return sqlite3_column_type(box_->stmt, column); }

int64_t Statement::column_int64(int column) const { return sqlite3_column_int64(box_->stmt, column); }

std::string Statement::column_text(int column) const {
  const auto* bytes = sqlite3_column_text(box_->stmt, column);
  if (bytes == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(bytes),
                     static_cast<std::size_t>(sqlite3_column_bytes(box_->stmt, column)));
}

std::string_view Statement::column_view(int column) const {
  const auto* bytes = sqlite3_column_text(box_->stmt, column);
  if (bytes == nullptr) return {};
  return {reinterpret_cast<const char*>(bytes),
          static_cast<std::size_t>(sqlite3_column_bytes(box_->stmt, column))};
}

sqlite3_stmt* Statement::raw() const { return box_->stmt; }

Result<VaultDb> VaultDb::open_path(const std::filesystem::path& path) {
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &handle, kOpenFlags, nullptr);
  VaultDb db(handle);
  if (rc != SQLITE_OK)
    return Error(handle != nullptr ? sqlite3_errmsg(handle) : "out of memory")
        .context("opening " + display_path(path));
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  // A file that is no SQLite database fails here; an empty file opens as an
  // empty database, which has no item table.
  // Its errors name the file and what is wrong with it (sqlite_error).
  auto probe = db.prepare(kTableProbe);
  if (!probe) return std::move(probe).take_error();
  auto row = probe->step();
  if (!row) return std::move(row).take_error();
  if (!*row || probe->column_int64(0) == 0) return Error("it has no table vandus").context(not_a_vault(path));
  db.has_rich_ = probe->column_int64(1) != 0;
  return db;
}

VaultDb::VaultDb(VaultDb&& other) noexcept
    : db_(other.db_), has_rich_(other.has_rich_), cache_(std::move(other.cache_)) {
  other.db_ = nullptr;
}

VaultDb::~VaultDb() {
  cache_.clear();
  // close_v2 waits for statements still leased elsewhere to be finalized.
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

Result<Statement> VaultDb::prepare(std::string_view sql) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->sql != sql || it->box->in_use) continue;
    cache_.splice(cache_.begin(), cache_, it);
    return Statement(cache_.front().box, db_);
  }
  auto box = std::make_shared<Statement::Box>();
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &box->stmt, nullptr) != SQLITE_OK) {
    return sqlite_error(db_, true);
  }
  cache_.push_front(CacheEntry{std::string(sql), box});
  if (cache_.size() > kStatementCacheCapacity) cache_.pop_back();
  return Statement(std::move(box), db_);
}

// Asked, not set: the journal mode stays as the app chose it.
constexpr std::string_view kJournalMode = "PRAGMA journal_mode";

void VaultDb::tune_for_batches() {
  // In WAL mode a page written before the commit goes to the log, which
  // neither locks readers out nor flushes anything: the larger cache would
  // only cost processor time there (a working set ten times as large).
  bool wal = false;
  if (auto mode = prepare(kJournalMode)) {
    const auto row = mode->step();
    wal = row && *row && mode->column_type(0) == SQLITE_TEXT && mode->column_view(0) == "wal";
  }
  // Negative: KiB. A batch of 400 ms over a vault of 100,000 items changes
  // 15-25 MB of pages (the item rows, both full-text tables' rows and their
  // new index segments); SQLite's default cache is 2 MiB.
  if (!wal) sqlite3_exec(db_, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
}

Status VaultDb::execute(std::string_view sql) {
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return sqlite_error(db_, true);
  return {};
}

std::string VaultDb::file_name() const { return file_of(db_); }

std::optional<uint32_t> VaultDb::data_version() {
  // Any read begins a read transaction, which is when SQLite looks at what
  // other connections committed; the schema table is always there.
  auto probe = prepare("SELECT 1 FROM sqlite_schema LIMIT 1");
  if (!probe || !probe->step()) return std::nullopt;
  unsigned int version = 0;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
    return std::nullopt;
  return version;
}

Error VaultDb::last_error() const { return sqlite_error(db_); }

Status with_transaction(VaultDb& db, const std::function<Status()>& body) {
  if (Status begun = db.execute("BEGIN DEFERRED"); !begun) return begun;
  Status outcome = body();
  if (outcome) outcome = db.execute("COMMIT");
  if (!outcome) db.execute("ROLLBACK").ok();
  return outcome;
}

}  // namespace vandu
