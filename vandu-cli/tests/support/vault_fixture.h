#pragma once
// Test vaults: a "vandus.db" with the tables the desktop application keeps
// (vandus, vandus_fts, vandus_tri, vectors, pending_ops, sync_rejections),
// filled directly with SQL so tests never depend on the code under test to
// set up their data. Variants: without the `rich` column (or with it first),
// without a full-text table; bad list-column JSON is just a row value.
//
//   testsupport::TempDir home;
//   VaultFixture vault(home.path() / "app");
//   vault.insert({.uid = "0190f3c2-aaaa", .title = "Hello", .tags = R"(["ops"])"});
//   run vandu with VANDU_APP_DIR = home.path() / "app"
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vandu::testing {

// A stored value: NULL, INTEGER, REAL or kText, so a test can store any
// storage class in any column.
struct Null {};
using Cell = std::variant<Null, int64_t, double, std::string>;

inline constexpr int64_t kFixtureTime = 1700000000;

// One row of `vandus`. Defaults make a plain text item.
struct FixtureRow {
  std::string uid;
  Cell created_at = kFixtureTime;
  Cell updated_at = kFixtureTime;
  Cell kind = std::string("string");
  Cell source = std::string("clipboard");
  Cell promoted = int64_t{0};
  Cell byte_size = int64_t{0};
  Cell device = Null{};
  Cell mime = Null{};
  Cell filename = Null{};
  Cell blob_key = Null{};
  Cell content_hash = Null{};
  Cell have_blob = int64_t{0};
  Cell tags = std::string("[]");
  Cell user_tags = std::string("[]");
  Cell title = Null{};
  Cell note = Null{};
  Cell content = Null{};
  Cell preview = Null{};
  Cell attachments = Null{};
  Cell rich = Null{};  // written only when the table has the column
};

struct FixtureSchema {
  bool rich = true;         // `vandus` has a `rich` column
  bool rich_first = false;  // ... declared before every other column
  bool fts = true;          // `vandus_fts` exists
  bool tri = true;          // `vandus_tri` exists
};

class VaultFixture {
 public:
  // Creates `app_dir` (with parents) and the database in it.
  explicit VaultFixture(std::filesystem::path app_dir, FixtureSchema schema = {});
  ~VaultFixture();
  VaultFixture(const VaultFixture&) = delete;
  VaultFixture& operator=(const VaultFixture&) = delete;

  const std::filesystem::path& app_dir() const { return app_dir_; }
  std::filesystem::path db_path() const { return app_dir_ / "vandus.db"; }
  const FixtureSchema& schema() const { return schema_; }

  // Inserts the row and, when `index` and the tables exist, its index rows
  // (body: the present texts among content, title, preview, filename, note;
  // tags: the machine then user tags, as far as their JSON reads).
  void insert(const FixtureRow& row, bool index = true);
  void queue(const std::string& uid, const std::string& op, int64_t queued_at = kFixtureTime);
  void reject(const std::string& uid, const std::string& op);

  // Runs SQL with no result (throws std::runtime_error on failure).
  void exec(const std::string& sql);
  // First column of the first row as integer / text (nullopt for NULL or no row).
  std::optional<int64_t> integer(const std::string& sql);
  std::optional<std::string> text(const std::string& sql);
  // Every row, each column as text ("NULL" for NULL).
  std::vector<std::vector<std::string>> rows(const std::string& sql);
  int64_t count(const std::string& table);

 private:
  void create_schema();
  std::filesystem::path app_dir_;
  FixtureSchema schema_;
  sqlite3* db_ = nullptr;
};

}  // namespace vandu::testing
