/*
 * Computes bm25 scores equal to FTS5's for every row a MATCH selects, without calling bm25 for
 * each row. register_rank_function installs collect_row as an auxiliary function. rank_matches
 * then runs one statement in which collect_row, called for each matching row, fills a Collector
 * passed in as a bound pointer: table-wide statistics from the first row, then each row's rowid
 * and column-weighted phrase counts. Row sizes come from one scan of the size table, and the IDF
 * and bm25 arithmetic runs in plain C++. The function must be registered on the connection before
 * rank_matches runs, or its statement cannot be prepared.
 */
#include "fts_rank.h"

#include <cmath>
#include <unordered_map>

namespace vandu {
namespace {

// sqlite3_value_pointer returns a bound pointer only to a caller that names the same type string,
// so these names tie each pointer to its one use.
constexpr const char* RANK_FUNCTION = "vandu_rank_terms";
constexpr const char* COLLECTOR_POINTER_TYPE = "vandu_rank_collector";
constexpr const char* FTS5_API_POINTER_TYPE = "fts5_api_ptr";

// bm25's constants, and the column weights of the full-text statement's
// bm25(vandus_fts, 10.0, 5.0); columns past these weigh 1.
constexpr double K1 = 1.2;
constexpr double B = 0.75;
constexpr double COLUMN_WEIGHTS[] = {10.0, 5.0};
constexpr double OTHER_COLUMN_WEIGHT = 1.0;
// FTS5 keeps an IDF that would be zero or negative just above zero.
constexpr double SMALLEST_IDF = 1e-6;

// The function is called once for each matching row and returns NULL. ?1 is the match expression
// and ?2 the collector, which carries every result.
constexpr std::string_view COLLECT_SQL =
    "SELECT vandu_rank_terms(vandus_fts, ?2) FROM vandus_fts WHERE vandus_fts MATCH ?1";
constexpr std::string_view SIZES_SQL = "SELECT id, sz FROM vandus_fts_docsize";

// What the auxiliary function gathers over one statement.
struct Collector {
  bool have_table_stats = false;
  int phrases = 0;
  int columns = 0;
  sqlite3_int64 table_rows = 0;
  sqlite3_int64 table_tokens = 0;
  std::vector<sqlite3_int64> phrase_rows;  // rows of the whole table holding each phrase
  std::vector<int64_t> rowids;
  std::vector<double> frequencies;  // rowids.size() x phrases, weighted by column
};

// With the weights {10, 5}, column 1 weighs 5.0, and column 2 or a negative column weighs 1.0.
double column_weight(int column) {
  constexpr int WEIGHTED = static_cast<int>(std::size(COLUMN_WEIGHTS));
  return column >= 0 && column < WEIGHTED ? COLUMN_WEIGHTS[column] : OTHER_COLUMN_WEIGHT;
}

// xQueryPhrase callback: it is called once for each row holding the phrase and adds one to the
// counter behind rows.
int count_row(const Fts5ExtensionApi* api, Fts5Context* fts, void* rows) {
  (void)api;
  (void)fts;
  ++*static_cast<sqlite3_int64*>(rows);
  return SQLITE_OK;
}

void collect_row(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int count,
                 sqlite3_value** values) {
  // FTS5 passes the arguments after the table column, so count 1 is just the bound collector. A
  // wrong pointer type yields null.
  auto* collector = count == 1
                        ? static_cast<Collector*>(sqlite3_value_pointer(values[0], COLLECTOR_POINTER_TYPE))
                        : nullptr;
  if (collector == nullptr) {
    sqlite3_result_error(context, "vandu_rank_terms needs its collector", -1);
    return;
  }
  int rc = SQLITE_OK;
  // The counts are the same for every row, so they are read on the first call only.
  if (!collector->have_table_stats) {
    collector->phrases = api->xPhraseCount(fts);
    collector->columns = api->xColumnCount(fts);
    rc = api->xRowCount(fts, &collector->table_rows);
    if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &collector->table_tokens);
    // As bm25 does, each phrase counted once per statement by the index itself.
    collector->phrase_rows.assign(static_cast<std::size_t>(collector->phrases), 0);
    // With one phrase, the rows holding it are exactly the rows matched. rank_matches counts those
    // instead, so the per-phrase queries are skipped.
    for (int i = 0; rc == SQLITE_OK && collector->phrases > 1 && i < collector->phrases; ++i)
      rc = api->xQueryPhrase(fts, i, &collector->phrase_rows[static_cast<std::size_t>(i)], count_row);
    collector->have_table_stats = true;
  }
  int instances = 0;
  if (rc == SQLITE_OK) rc = api->xInstCount(fts, &instances);
  // Every row appends one slot per phrase, so row r's phrase i sits at r * phrases + i.
  const std::size_t first = collector->frequencies.size();
  collector->frequencies.resize(first + static_cast<std::size_t>(collector->phrases), 0.0);
  for (int i = 0; rc == SQLITE_OK && i < instances; ++i) {
    int phrase = 0, column = 0, offset = 0;
    rc = api->xInst(fts, i, &phrase, &column, &offset);
    if (rc == SQLITE_OK && phrase >= 0 && phrase < collector->phrases)
      collector->frequencies[first + static_cast<std::size_t>(phrase)] += column_weight(column);
  }
  if (rc != SQLITE_OK) {
    sqlite3_result_error_code(context, rc);
    return;
  }
  // The rowid is recorded only after all of the row's instances were read.
  collector->rowids.push_back(api->xRowid(fts));
  sqlite3_result_null(context);
}

// The size table's record: one SQLite varint per column, in tokens.
bool total_tokens(const unsigned char* bytes, std::size_t size, int columns, int64_t& total) {
  std::size_t at = 0;
  total = 0;
  for (int column = 0; column < columns; ++column) {
    uint64_t value = 0;
    bool done = false;
    for (int k = 0; k < 9 && !done; ++k) {
      // A record cut short inside a varint fails rather than reading past size.
      if (at >= size) return false;
      const unsigned char byte = bytes[at++];
      value = k == 8 ? (value << 8) | byte : (value << 7) | (byte & 0x7F);
      done = k == 8 || (byte & 0x80) == 0;
    }
    total += static_cast<int64_t>(static_cast<int32_t>(value));
  }
  return true;
}

Status collect(VaultDb& db, const std::string& match, Collector& collector) {
  auto stmt = db.prepare(COLLECT_SQL);
  if (!stmt) return std::move(stmt).take_error();
  if (Status bound = stmt->bind(1, match); !bound) return bound;
  // No destructor is bound; the collector outlives the statement, which runs to completion inside
  // this call.
  if (sqlite3_bind_pointer(stmt->raw(), 2, &collector, COLLECTOR_POINTER_TYPE, nullptr) != SQLITE_OK)
    return db.last_error();
  return stmt->run();
}

Error corrupt_sizes() { return Error("the full-text index has no usable row size"); }

// Tokens of every collected row, in collected order, from one pass over the
// size table: one lookup per row costs more, even for a few thousand rows.
Result<std::vector<int64_t>> row_sizes(VaultDb& db, const Collector& collector) {
  // Sizes are indexed by collected position, matching rowids and frequency rows.
  std::vector<int64_t> sizes(collector.rowids.size());
  const auto read = [&](const Statement& stmt, int column, int64_t& total) {
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt.raw(), column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt.raw(), column));
    return total_tokens(bytes, size, collector.columns, total);
  };
  std::unordered_map<int64_t, std::size_t> wanted;
  wanted.reserve(collector.rowids.size());
  for (std::size_t i = 0; i < collector.rowids.size(); ++i) wanted.emplace(collector.rowids[i], i);
  std::vector<bool> found(collector.rowids.size(), false);
  auto stmt = db.prepare(SIZES_SQL);
  if (!stmt) return std::move(stmt).take_error();
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::move(row).take_error();
    if (!*row) break;
    const auto it = wanted.find(stmt->column_int64(0));
    // Size rows of unmatched index rows are skipped.
    if (it == wanted.end()) continue;
    if (!read(*stmt, 1, sizes[it->second])) return corrupt_sizes();
    found[it->second] = true;
  }
  // A row bm25 could not size fails the full-text statement too.
  for (std::size_t i = 0; i < collector.rowids.size(); ++i)
    if (!found[i]) return corrupt_sizes();
  return sizes;
}

}  // namespace

Status register_rank_function(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* stmt = nullptr;
  // Stepping fts5(?1) with a pointer of type fts5_api_ptr makes FTS5 write its API address into
  // api.
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) != SQLITE_OK)
    return Error(sqlite3_errmsg(db));
  sqlite3_bind_pointer(stmt, 1, &api, FTS5_API_POINTER_TYPE, nullptr);
  sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (api == nullptr) return Error("no FTS5 in this SQLite");
  // No user data and no destructor: collect_row keeps all of its state in the bound collector.
  if (api->xCreateFunction(api, RANK_FUNCTION, nullptr, collect_row, nullptr) != SQLITE_OK)
    return Error(sqlite3_errmsg(db));
  return {};
}

Result<RankedMatches> rank_matches(VaultDb& db, const std::string& match,
                                   const std::vector<std::string>& phrases) {
  Collector collector;
  if (Status collected = collect(db, match, collector); !collected) return std::move(collected).take_error();
  RankedMatches ranked;
  // No match means no statistics were gathered, so this returns before the phrase check.
  if (collector.rowids.empty()) return ranked;
  // The phrase count comes from the index itself; a mismatch would misalign the frequency slots.
  if (collector.phrases != static_cast<int>(phrases.size()) || collector.table_rows <= 0)
    return Error("the full-text index does not match the query");

  // Rows holding each phrase: for a one-phrase query, exactly the rows matched.
  std::vector<double> idf(phrases.size());
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    const int64_t hits =
        phrases.size() > 1 ? collector.phrase_rows[i] : static_cast<int64_t>(collector.rowids.size());
    const double rows = static_cast<double>(collector.table_rows);
    // With 100 rows and 10 hits, log(90.5 / 10.5) ≈ 2.154. With 60 hits the log is negative, so
    // the IDF becomes SMALLEST_IDF.
    double value = std::log((rows - static_cast<double>(hits) + 0.5) / (static_cast<double>(hits) + 0.5));
    if (value <= 0.0) value = SMALLEST_IDF;
    idf[i] = value;
  }
  auto sizes = row_sizes(db, collector);
  if (!sizes) return std::move(sizes).take_error();

  // The same operations in the same order as FTS5's bm25, so the scores are
  // the same doubles and compare equal where that function's do.
  const double average =
      static_cast<double>(collector.table_tokens) / static_cast<double>(collector.table_rows);
  ranked.rows.reserve(collector.rowids.size());
  for (std::size_t row = 0; row < collector.rowids.size(); ++row) {
    const double tokens = static_cast<double>((*sizes)[row]);
    double score = 0.0;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
      const double f = collector.frequencies[row * phrases.size() + i];
      // With f = 10 (one instance in column 0) and a row of average size: 22 / (10 + 1.2) ≈ 1.964,
      // times the IDF.
      score += idf[i] * ((f * (K1 + 1.0)) / (f + K1 * (1 - B + B * tokens / average)));
    }
    // Negated, as FTS5's bm25 is, so better matches sort lower.
    ranked.rows.push_back({collector.rowids[row], -1.0 * score});
  }
  return ranked;
}

}  // namespace vandu
