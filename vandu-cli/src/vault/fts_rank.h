#pragma once
// Relevance ranking inside the full-text index. The full-text statement of a
// broad query ("the", "invoice") joins every matching index row to its item
// and computes bm25 for each before it can sort, which costs hundreds of
// milliseconds on a large vault. Here the matching rows are ranked first,
// with the index's own term statistics, and only the page that is shown is
// joined to the items, with exactly the order of that statement:
// bm25(vandus_fts, 10.0, 5.0), then created_at and uid, newest first.
//
//   auto matches = collect_matches(db, "\"invoice\"*", {"\"invoice\"*"});
//   auto best = best_matches(db, *matches, 50);
//   // best->rows: every row that can be among the best 50, with its bm25 score
//
// The score is bm25 as FTS5 computes it (k1 = 1.2, b = 0.75; column weights
// 10, 5, then 1), from the same inputs: the phrase instances of each row, the
// row's size in tokens, the table's row count and token total, and for each
// phrase the number of rows that hold it. A row's size is read only when the
// row can still reach the page: every instance lies inside its column, so
// the last instance of each column bounds the row's size from below, and
// that bound bounds the row's score from above (bm25 falls as a row grows).
// A broad query then reads the sizes of a few hundred rows, not of all of
// them, which is where FTS5's own function spends most of its time.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "util/error.h"
#include "vault/vault_db.h"

namespace vandu {

struct RankedRow {
  int64_t fts_rowid = 0;  // rowid in vandus_fts
  double score = 0;       // bm25: lower is better
};

// Every row that a match expression selects, with what bm25 needs of it
// except its size.
struct MatchedRows {
  std::size_t phrases = 0;
  int columns = 0;
  std::vector<int64_t> rowids;        // index order
  std::vector<uint32_t> least_sizes;  // per row: tokens up to the last instance of each column
  std::vector<uint32_t> frequencies;  // rowids.size() x phrases: instances, weighted by column
  std::vector<double> idf;            // per phrase
  double average_size = 0;            // tokens per row over the whole table
};

struct BestMatches {
  // Exact scores; holds every row that is among the best `wanted` or tied
  // with the worst of them; any row left out ranks strictly worse than
  // `wanted` of the rows held.
  std::vector<RankedRow> rows;
  bool all = false;  // every matched row is held
};

// Installs the auxiliary function that collects each matching row's phrase
// instances. Fails when the library has no FTS5; search then keeps to the
// full-text statement.
Status register_rank_function(sqlite3* db);

// Every row of vandus_fts that `match` selects. `phrases` are the match
// expression's terms, one phrase each, in order. An error (no index, a
// syntax error) leaves the caller to the full-text statement.
Result<MatchedRows> collect_matches(VaultDb& db, const std::string& match,
                                    const std::vector<std::string>& phrases);

// The rows of `matches` that can be among the best `wanted`, scored. An
// error (no size table, a row without a size) leaves the caller to the
// full-text statement, which fails on it too.
Result<BestMatches> best_matches(VaultDb& db, const MatchedRows& matches, std::size_t wanted);

}  // namespace vandu
