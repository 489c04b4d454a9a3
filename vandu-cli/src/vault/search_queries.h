#pragma once
// One search over the vault, shared by `search`, `list` and the item
// selection of `tag-rm`: a free-text query with optional "tag:" words, a
// Vault-only flag, a half-open date window, an order and a page become one
// SQL statement. Text goes through the full-text index `vandus_fts`; when
// that statement fails, a LIKE scan over the text columns answers instead.
// Every value reaches SQLite as a bound parameter.
//
//   SearchRequest request{.query = "invoice tag:work", .limit = 20};
//   auto items = search_items(db, request);
//
// Tag filters and the LIKE scan compare lower-cased texts. SQLite's own
// lower() folds ASCII only, so the vault connection carries a deterministic
// SQL function, kTextFoldFunction, that lower-cases with the same Unicode
// rules as the query side. Tag filters look at the tags themselves, not at
// the JSON text that stores them (where a tag holding " or \ is escaped):
// kTagMatchFunction decodes a stored tag list and matches each tag.
// register_search_functions() installs both.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"
#include "util/run_context.h"
#include "vault/search_terms.h"
#include "vault/vandu_item.h"
#include "vault/vault_db.h"
#include "vault/vault_reads.h"

namespace vandu {

struct SearchRequest {
  std::string query;  // may hold "tag:" words; empty for a plain listing
  bool vault = false;
  int64_t limit = 50;  // bound to LIMIT as given
  int64_t offset = 0;  // bound to OFFSET as given
  SortOrder sort = SortOrder::Relevance;
  std::optional<int64_t> after;   // created_at >= after
  std::optional<int64_t> before;  // created_at < before
};

// A statement text with the values for its "?" marks, left to right.
struct SqlQuery {
  std::string sql;
  std::vector<SqlValue> values;
};

// A relevance search without filters, which can be ranked inside the index
// (fts_rank.h): the match expression and its phrases.
struct RankedSearch {
  std::string match;
  std::vector<std::string> terms;
};

// What a request runs. No primary statement means the empty result with no
// statement run; a fallback is present only beside a statement that reads
// an index: the full-text statement, or the substring statement of a query
// whose words are all found through the trigram index (search_terms.h).
// With `ranked`, the page is first assembled from the index's ranking, which
// gives the full-text statement's rows in its order; the statement runs only
// when that cannot be done.
struct SearchPlan {
  std::optional<SqlQuery> primary;
  std::optional<SqlQuery> fallback;
  std::optional<RankedSearch> ranked;
};

// The query split into tag filters (lower-cased, in order, repeats kept)
// and the remaining words as typed, joined by single blanks.
struct QueryWords {
  std::vector<std::string> tags;
  std::string text;
};

inline constexpr std::string_view kTextFoldFunction = "unicode_lower";
inline constexpr std::string_view kTagMatchFunction = "tag_list_like";

QueryWords split_query(std::string_view query);
// FTS5 prefix phrases ("word"*) for already lower-cased text: the word
// phrases of search_terms() (search_terms.h).
std::vector<std::string> fts_terms(std::string_view lowered_text);
// `word_spans` says how the word index splits text, `word_texts` what it
// holds of it (search_terms.h).
SearchPlan plan_search(const SearchRequest& request, const WordSpans& word_spans = default_word_spans,
                       const WordTexts& word_texts = unknown_word_texts);
// The page of a ranked search (SearchPlan::ranked): the full-text
// statement's rows for `request` in its order, assembled from the index's
// ranking. None when that would join too many rows; an error when the index
// cannot be ranked (no row sizes, no FTS5); either way the statement answers.
Result<std::optional<std::vector<Vandu>>> ranked_search_page(VaultDb& db, const SearchRequest& request,
                                                             const RankedSearch& search,
                                                             std::vector<SkippedRow>* skipped = nullptr);
// With `skipped`, a row that cannot be read as an item is left out and
// recorded there; without it, such a row fails the statement that read it.
Result<std::vector<Vandu>> search_items(VaultDb& db, const SearchRequest& request,
                                        std::vector<SkippedRow>* skipped = nullptr);

// Installs on `db` kTextFoldFunction(text): NULL stays NULL, anything else
// is read as text and lower-cased like the query side; and
// kTagMatchFunction(list, pattern): 1 when some tag of the stored list
// (read as every item's tags are read), lower-cased, is LIKE the pattern.
Status register_search_functions(sqlite3* db);

}  // namespace vandu
