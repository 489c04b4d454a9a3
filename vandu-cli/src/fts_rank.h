#pragma once
// Relevance ranking inside the full-text index. The full-text statement of a
// broad query ("the", "invoice") joins every matching index row to its item
// and computes bm25 for each before it can sort, which costs hundreds of
// milliseconds on a large vault. Here the matching rows are ranked first,
// with the index's own term statistics, and only the page that is shown is
// joined to the items, with exactly the order of that statement:
// bm25(vandus_fts, 10.0, 5.0), then created_at and uid, newest first.
//
//   auto ranked = rank_matches(db, "\"invoice\"*", {"\"invoice\"*"});
//   // ranked->rows: every matching index row with its bm25 score
//
// The score is bm25 as FTS5 computes it (k1 = 1.2, b = 0.75; column weights
// 10, 5, then 1), from the same inputs: the phrase instances of each row, the
// row's size in tokens, the table's row count and token total, and for each
// phrase the number of rows that hold it. The row sizes are read in one pass
// over the index's size table instead of one lookup per row, which is where
// FTS5's own function spends most of its time.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "error.h"
#include "vault_db.h"

namespace vandu {

struct RankedRow {
  int64_t fts_rowid = 0;  // rowid in vandus_fts
  double score = 0;       // bm25: lower is better
};

struct RankedMatches {
  std::vector<RankedRow> rows;  // every matching index row, in index order
};

// Installs the auxiliary function that collects each matching row's phrase
// instances. Fails when the library has no FTS5; search then keeps to the
// full-text statement.
Status register_rank_function(sqlite3* db);

// Every row of vandus_fts that `match` selects, scored. `phrases` are the
// match expression's terms, one phrase each, in order. An error (no index,
// no size table, a syntax error) leaves the caller to the full-text statement.
Result<RankedMatches> rank_matches(VaultDb& db, const std::string& match,
                                   const std::vector<std::string>& phrases);

}  // namespace vandu
