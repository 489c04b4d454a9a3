#include "vault/fts_rank.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vandu {
namespace {

constexpr const char* kRankFunction = "vandu_rank_terms";
constexpr const char* kCollectorPointerType = "vandu_rank_collector";
constexpr const char* kFts5ApiPointerType = "fts5_api_ptr";

// bm25's constants, and the column weights of the full-text statement's
// bm25(vandus_fts, 10.0, 5.0); columns past these weigh 1.
constexpr double kK1 = 1.2;
constexpr double B = 0.75;
// The weights are whole numbers, so a row's weighted count of a phrase is a
// whole number: held as one, it converts to exactly the double that bm25's
// sum of weights gives.
constexpr uint32_t kColumnWeights[] = {10, 5};
constexpr uint32_t kOtherColumnWeight = 1;
// Counts held per row and phrase; a count past this leaves the ranking to
// the full-text statement.
constexpr uint64_t kMostHeldCount = std::numeric_limits<uint32_t>::max();
// FTS5 keeps an IDF that would be zero or negative just above zero.
constexpr double kSmallestIdf = 1e-6;

// The function returns NULL, so the statement yields no row: it is run for
// what the function collects, without handing each match back.
constexpr std::string_view kCollectSql =
    "SELECT 1 FROM vandus_fts WHERE vandus_fts MATCH ?1 AND vandu_rank_terms(vandus_fts, ?2) IS NOT NULL";
// Rows holding one phrase, counted no further than ?2.
constexpr std::string_view kPhraseRowsSql =
    "SELECT count(*) FROM (SELECT 1 FROM vandus_fts WHERE vandus_fts MATCH ?1 LIMIT ?2)";
constexpr std::string_view kSizeSql = "SELECT sz FROM vandus_fts_docsize WHERE id = ?1";
constexpr std::string_view kSizesSql =
    "SELECT id, sz FROM vandus_fts_docsize WHERE id BETWEEN ?1 AND ?2 ORDER BY id";
// Up to this many rows, their sizes are looked up one by one; more are read
// in one pass over the size table.
constexpr std::size_t kMaxSizeLookups = 1000;

// What the auxiliary function gathers over one statement.
struct Collector {
  bool have_table_stats = false;
  int columns = 0;
  sqlite3_int64 table_rows = 0;
  sqlite3_int64 table_tokens = 0;
  std::vector<int> column_ends;  // per column: one past the last instance's offset, this row
  MatchedRows rows;
};

uint32_t column_weight(int column) {
  constexpr int kWeighted = static_cast<int>(std::size(kColumnWeights));
  return column >= 0 && column < kWeighted ? kColumnWeights[column] : kOtherColumnWeight;
}

// One phrase's instances in this row, in position order: its weighted
// frequency (the sum bm25 forms, in the order it forms it), and the column
// ends they reach.
int phrase_frequency(const Fts5ExtensionApi* api, Fts5Context* fts, int phrase, Collector& collector,
                     uint32_t& frequency) {
  Fts5PhraseIter iter;
  int column = 0, offset = 0;
  int rc = api->xPhraseFirst(fts, phrase, &iter, &column, &offset);
  uint64_t weighted = 0;
  for (; rc == SQLITE_OK && column >= 0; api->xPhraseNext(fts, &iter, &column, &offset)) {
    weighted += column_weight(column);
    if (weighted > kMostHeldCount) rc = SQLITE_TOOBIG;
    if (column < collector.columns) {
      int& end = collector.column_ends[static_cast<std::size_t>(column)];
      end = std::max(end, offset + 1);
    }
  }
  frequency = static_cast<uint32_t>(std::min(weighted, kMostHeldCount));
  return rc;
}

void collect_row(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int count,
                 sqlite3_value** values) {
  auto* collector =
      count == 1 ? static_cast<Collector*>(sqlite3_value_pointer(values[0], kCollectorPointerType)) : nullptr;
  if (collector == nullptr) {
    sqlite3_result_error(context, "vandu_rank_terms needs its collector", -1);
    return;
  }
  MatchedRows& rows = collector->rows;
  int rc = SQLITE_OK;
  if (!collector->have_table_stats) {
    rows.phrases = static_cast<std::size_t>(std::max(api->xPhraseCount(fts), 0));
    collector->columns = api->xColumnCount(fts);
    collector->column_ends.assign(static_cast<std::size_t>(std::max(collector->columns, 0)), 0);
    rc = api->xRowCount(fts, &collector->table_rows);
    if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &collector->table_tokens);
    // No more rows can match than the table holds: one allocation each.
    const auto most = static_cast<std::size_t>(std::max<sqlite3_int64>(collector->table_rows, 0));
    rows.rowids.reserve(most);
    rows.least_sizes.reserve(most);
    rows.frequencies.reserve(most * rows.phrases);
    collector->have_table_stats = true;
  }
  std::fill(collector->column_ends.begin(), collector->column_ends.end(), 0);
  for (std::size_t phrase = 0; rc == SQLITE_OK && phrase < rows.phrases; ++phrase) {
    uint32_t frequency = 0;
    rc = phrase_frequency(api, fts, static_cast<int>(phrase), *collector, frequency);
    rows.frequencies.push_back(frequency);
  }
  if (rc != SQLITE_OK) {
    sqlite3_result_error_code(context, rc);
    return;
  }
  rows.rowids.push_back(api->xRowid(fts));
  // Held at the largest count when larger: still no more than the row's size.
  const auto least =
      std::accumulate(collector->column_ends.begin(), collector->column_ends.end(), uint64_t{0});
  rows.least_sizes.push_back(static_cast<uint32_t>(std::min(least, kMostHeldCount)));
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
  auto stmt = db.prepare(kCollectSql);
  if (!stmt) return std::move(stmt).take_error();
  if (Status bound = stmt->bind(1, match); !bound) return bound;
  if (sqlite3_bind_pointer(stmt->raw(), 2, &collector, kCollectorPointerType, nullptr) != SQLITE_OK)
    return db.last_error();
  return stmt->run();
}

Result<int64_t> phrase_rows(VaultDb& db, const std::string& phrase, int64_t cap) {
  auto stmt = db.prepare(kPhraseRowsSql);
  if (!stmt) return std::move(stmt).take_error();
  if (Status bound = stmt->bind_all({phrase, cap}); !bound) return std::move(bound).take_error();
  auto row = stmt->step();
  if (!row) return std::move(row).take_error();
  return *row ? stmt->column_int64(0) : int64_t{0};
}

Error corrupt_sizes() { return Error("the full-text index has no usable row size"); }

// The size in tokens of row `row` of `matches`, through `stmt` (kSizeSql).
Result<int64_t> size_of(VaultDb& db, Statement& stmt, const MatchedRows& matches, std::size_t row) {
  if (Status bound = stmt.bind(1, matches.rowids[row]); !bound) return std::move(bound).take_error();
  auto found = stmt.step();
  if (!found) return std::move(found).take_error();
  int64_t size = 0;
  // A row bm25 could not size fails the full-text statement too.
  if (!*found ||
      !total_tokens(static_cast<const unsigned char*>(sqlite3_column_blob(stmt.raw(), 0)),
                    static_cast<std::size_t>(sqlite3_column_bytes(stmt.raw(), 0)), matches.columns, size))
    return corrupt_sizes();
  if (sqlite3_reset(stmt.raw()) != SQLITE_OK) return db.last_error();
  return size;
}

// The size in tokens of each row in `rows` (indices into `matches`), in
// the same order.
Result<std::vector<int64_t>> read_sizes(VaultDb& db, const MatchedRows& matches,
                                        const std::vector<std::size_t>& rows) {
  std::vector<int64_t> sizes(rows.size(), 0);
  if (rows.empty()) return sizes;
  const auto read = [&](const Statement& stmt, int column, int64_t& total) {
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt.raw(), column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt.raw(), column));
    return total_tokens(bytes, size, matches.columns, total);
  };
  const auto rowid = [&](std::size_t at) { return matches.rowids[rows[at]]; };
  if (rows.size() <= kMaxSizeLookups) {
    auto stmt = db.prepare(kSizeSql);
    if (!stmt) return std::move(stmt).take_error();
    for (std::size_t at = 0; at < rows.size(); ++at) {
      auto size = size_of(db, *stmt, matches, rows[at]);
      if (!size) return std::move(size).take_error();
      sizes[at] = *size;
    }
    return sizes;
  }
  // Both in rowid order: one merge over the stretch of the size table they span.
  std::vector<std::size_t> in_order(rows.size());
  std::iota(in_order.begin(), in_order.end(), std::size_t{0});
  const auto by_rowid = [&](std::size_t a, std::size_t b) { return rowid(a) < rowid(b); };
  if (!std::is_sorted(in_order.begin(), in_order.end(), by_rowid))
    std::sort(in_order.begin(), in_order.end(), by_rowid);
  auto stmt = db.prepare(kSizesSql);
  if (!stmt) return std::move(stmt).take_error();
  if (Status bound = stmt->bind_all({rowid(in_order.front()), rowid(in_order.back())}); !bound)
    return std::move(bound).take_error();
  std::size_t next = 0;
  while (next < in_order.size()) {
    auto row = stmt->step();
    if (!row) return std::move(row).take_error();
    if (!*row) break;
    const int64_t id = stmt->column_int64(0);
    // A wanted row passed over has no size.
    if (rowid(in_order[next]) < id) return corrupt_sizes();
    if (rowid(in_order[next]) != id) continue;
    if (!read(*stmt, 1, sizes[in_order[next]])) return corrupt_sizes();
    ++next;
  }
  if (next < in_order.size()) return corrupt_sizes();
  return sizes;
}

// bm25 of one row of `size` tokens, with the same operations in the same
// order as FTS5's function, so the scores are the same doubles and compare
// equal where that function's do. Each step is monotonic, so a smaller size
// never gives a worse (higher) score.
double bm25(const MatchedRows& matches, std::size_t row, int64_t size) {
  const double tokens = static_cast<double>(size);
  double score = 0.0;
  for (std::size_t i = 0; i < matches.phrases; ++i) {
    const double f = static_cast<double>(matches.frequencies[row * matches.phrases + i]);
    score += matches.idf[i] * ((f * (kK1 + 1.0)) / (f + kK1 * (1 - B + B * tokens / matches.average_size)));
  }
  return -1.0 * score;
}

}  // namespace

Status register_rank_function(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) != SQLITE_OK)
    return Error(sqlite3_errmsg(db));
  sqlite3_bind_pointer(stmt, 1, &api, kFts5ApiPointerType, nullptr);
  sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (api == nullptr) return Error("no FTS5 in this SQLite");
  if (api->xCreateFunction(api, kRankFunction, nullptr, collect_row, nullptr) != SQLITE_OK)
    return Error(sqlite3_errmsg(db));
  return {};
}

Result<MatchedRows> collect_matches(VaultDb& db, const std::string& match,
                                    const std::vector<std::string>& phrases) {
  Collector collector;
  if (Status collected = collect(db, match, collector); !collected) return std::move(collected).take_error();
  MatchedRows& rows = collector.rows;
  if (rows.rowids.empty()) return std::move(rows);
  if (rows.phrases != phrases.size() || collector.table_rows <= 0 || collector.columns <= 0)
    return Error("the full-text index does not match the query");
  rows.columns = collector.columns;

  // Rows holding each phrase, as bm25 counts them. A phrase in half the
  // table or more gets the smallest IDF whatever its exact count, so a count
  // stops there; when the matches alone fill half the table, so does every
  // phrase, and nothing is counted.
  const int64_t matched = static_cast<int64_t>(rows.rowids.size());
  const int64_t half = (collector.table_rows + 1) / 2;
  const double table_rows = static_cast<double>(collector.table_rows);
  rows.idf.resize(phrases.size());
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    int64_t hits = matched;
    if (phrases.size() > 1 && matched < half) {
      auto counted = phrase_rows(db, phrases[i], half);
      if (!counted) return std::move(counted).take_error();
      hits = *counted;
    }
    double value =
        std::log((table_rows - static_cast<double>(hits) + 0.5) / (static_cast<double>(hits) + 0.5));
    if (value <= 0.0) value = kSmallestIdf;
    rows.idf[i] = value;
  }
  rows.average_size = static_cast<double>(collector.table_tokens) / table_rows;
  return std::move(rows);
}

Result<BestMatches> best_matches(VaultDb& db, const MatchedRows& matches, std::size_t wanted) {
  const std::size_t count = matches.rowids.size();
  wanted = std::max<std::size_t>(wanted, 1);
  BestMatches best;
  std::vector<std::size_t> held;
  std::vector<int64_t> sizes;
  const auto hold = [&](const std::vector<std::size_t>& rows) -> Status {
    auto read = read_sizes(db, matches, rows);
    if (!read) return std::move(read).take_error();
    held.insert(held.end(), rows.begin(), rows.end());
    sizes.insert(sizes.end(), read->begin(), read->end());
    return {};
  };
  if (wanted >= count) {
    std::vector<std::size_t> all(count);
    std::iota(all.begin(), all.end(), std::size_t{0});
    if (Status read = hold(all); !read) return std::move(read).take_error();
  } else {
    // A row whose bound is worse than the exact scores of `wanted` rows ranks
    // strictly worse than all of them and is left out. Those rows are first
    // the best `wanted` by their bounds, then better ones found among the
    // rows whose bounds could still beat the worst of them, best bound first.
    const auto bound = [&](std::size_t row) { return bm25(matches, row, matches.least_sizes[row]); };
    std::vector<std::pair<double, std::size_t>> first;  // a heap, the worst bound on top
    first.reserve(wanted);
    for (std::size_t row = 0; row < count; ++row) {
      const double score = bound(row);
      if (first.size() == wanted && score >= first.front().first) continue;
      if (first.size() == wanted) {
        std::pop_heap(first.begin(), first.end());
        first.pop_back();
      }
      first.emplace_back(score, row);
      std::push_heap(first.begin(), first.end());
    }
    std::vector<std::size_t> rows;
    std::vector<bool> chosen(count, false);
    for (const auto& entry : first) {
      rows.push_back(entry.second);
      chosen[entry.second] = true;
    }
    if (Status read = hold(rows); !read) return std::move(read).take_error();
    std::vector<double> kept;  // a heap of the best `wanted` exact scores, the worst on top
    for (std::size_t at = 0; at < held.size(); ++at) kept.push_back(bm25(matches, held[at], sizes[at]));
    std::make_heap(kept.begin(), kept.end());
    std::vector<std::pair<double, std::size_t>> further;
    for (std::size_t row = 0; row < count; ++row) {
      if (chosen[row]) continue;
      const double score = bound(row);
      if (score <= kept.front()) further.emplace_back(score, row);
    }
    std::sort(further.begin(), further.end());
    if (further.size() > kMaxSizeLookups) {
      // Too many to look up one by one: all of them in one pass.
      rows.clear();
      for (const auto& entry : further) rows.push_back(entry.second);
      if (Status read = hold(rows); !read) return std::move(read).take_error();
    } else {
      auto stmt = db.prepare(kSizeSql);
      if (!stmt) return std::move(stmt).take_error();
      for (const auto& [score_bound, row] : further) {
        if (score_bound > kept.front()) break;
        auto size = size_of(db, *stmt, matches, row);
        if (!size) return std::move(size).take_error();
        held.push_back(row);
        sizes.push_back(*size);
        const double score = bm25(matches, row, *size);
        if (score >= kept.front()) continue;
        std::pop_heap(kept.begin(), kept.end());
        kept.back() = score;
        std::push_heap(kept.begin(), kept.end());
      }
    }
  }
  best.all = held.size() == count;
  best.rows.reserve(held.size());
  for (std::size_t at = 0; at < held.size(); ++at)
    best.rows.push_back({matches.rowids[held[at]], bm25(matches, held[at], sizes[at])});
  return best;
}

}  // namespace vandu
