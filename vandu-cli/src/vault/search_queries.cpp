#include "vault/search_queries.h"

#include <algorithm>

#include "util/text.h"
#include "util/unicode_case.h"
#include "vault/fts_rank.h"
#include "vault/search_terms.h"
#include "vault/vault_reads.h"
#include "vault/word_tokenizer.h"

namespace vandu {
namespace {

constexpr std::string_view kTagPrefix = "tag:";
// More ranked rows than this on one page (a deep page, a long run of equal
// ranks) are left to the full-text statement; also keeps the bound values
// well under SQLite's limit.
constexpr std::size_t kMaxRankedRows = 5000;

constexpr std::string_view kPromotedClause = "r.promoted = 1";
constexpr std::string_view kAfterClause = "r.created_at >= ?";
constexpr std::string_view kBeforeClause = "r.created_at < ?";
// A query word found as a substring: through the trigram index from three
// characters on; shorter ones, which that index cannot find, by a scan of
// its text. The text is folded as the query word was.
constexpr std::string_view kTrigramClause = "r.uid IN (SELECT uid FROM vandus_tri WHERE vandus_tri MATCH ?)";
// Items of one second (and of equal rank) follow their uids, version 7 uids
// being time-ordered, so "newest first" holds within a second too.
constexpr std::string_view kRelevanceOrder = "bm25(vandus_fts, 10.0, 5.0), r.created_at DESC, r.uid DESC";
// The second line of the full-text statement lines up under the first.
constexpr std::string_view kFtsLineIndent = "             ";

std::string fold(std::string_view column) {
  return std::string(kTextFoldFunction) + "(" + std::string(column) + ")";
}

std::string tag_match(std::string_view column) {
  return std::string(kTagMatchFunction) + "(" + std::string(column) + ", ?)";
}

std::string tag_clause() { return "(" + tag_match("r.tags") + " OR " + tag_match("r.user_tags") + ")"; }

std::string like_scan_clause() {
  static constexpr std::string_view kColumns[] = {"r.content", "r.title", "r.preview", "r.filename"};
  std::string clause = "(";
  for (std::string_view column : kColumns) {
    if (clause.size() > 1) clause += " OR ";
    clause += fold("coalesce(" + std::string(column) + ",'')") + " LIKE ?";
  }
  return clause + ")";
}

std::string contains_pattern(std::string_view text) { return "%" + std::string(text) + "%"; }

const char* direction(SortOrder sort) { return sort == SortOrder::Oldest ? "ASC" : "DESC"; }

// By creation time in `sort`'s direction, ties by uid in the same direction.
std::string by_date_order(SortOrder sort) {
  const std::string dir = direction(sort);
  return "r.created_at " + dir + ", r.uid " + dir;
}

// The conditions every statement shares, in statement order, with their values.
struct Filters {
  std::vector<std::string> clauses;
  std::vector<SqlValue> values;
};

Filters shared_filters(const SearchRequest& request, const std::vector<std::string>& tags,
                       const std::vector<std::string>& literals = {}) {
  Filters filters;
  for (const std::string& literal : literals) {
    const std::vector<std::string> forms = canonical_forms(literal);
    const auto shortest = std::min_element(forms.begin(), forms.end(), [](const auto& a, const auto& b) {
      return char_count(a) < char_count(b);
    });
    if (char_count(*shortest) >= kMinTrigramChars) {
      filters.clauses.emplace_back(kTrigramClause);
      filters.values.emplace_back(trigram_phrase(literal));
    } else {
      std::string found;
      for (const std::string& form : forms) {
        if (!found.empty()) found += " OR ";
        found += "instr(" + fold("body") + ", ?) > 0";
        filters.values.emplace_back(form);
      }
      filters.clauses.push_back("r.uid IN (SELECT uid FROM vandus_tri WHERE " + found + ")");
    }
  }
  if (request.vault) filters.clauses.emplace_back(kPromotedClause);
  for (const std::string& tag : tags) {
    filters.clauses.push_back(tag_clause());
    filters.values.emplace_back(contains_pattern(tag));
    filters.values.emplace_back(contains_pattern(tag));
  }
  if (request.after) {
    filters.clauses.emplace_back(kAfterClause);
    filters.values.emplace_back(*request.after);
  }
  if (request.before) {
    filters.clauses.emplace_back(kBeforeClause);
    filters.values.emplace_back(*request.before);
  }
  return filters;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// Each filter as " AND {clause}", for statements that already have a WHERE.
std::string and_filters(const Filters& filters) {
  std::string text;
  for (const std::string& clause : filters.clauses) text += " AND " + clause;
  return text;
}

void append_page(std::vector<SqlValue>& values, const SearchRequest& request) {
  values.emplace_back(request.limit);
  values.emplace_back(request.offset);
}

// The first `count` ranked index rows joined to their items, in the
// full-text statement's order; the page values follow.
SqlQuery ranked_rows_query(const std::vector<RankedRow>& rows, std::size_t count) {
  SqlQuery query;
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    list += i == 0 ? "(?, ?)" : ", (?, ?)";
    query.values.emplace_back(rows[i].fts_rowid);
    query.values.emplace_back(rows[i].score);
  }
  // CROSS JOIN keeps the few ranked rows as the outer loop.
  query.sql = "WITH ranked(fts_rowid, score) AS (VALUES " + list + ") SELECT " + std::string(kItemColumns) +
              " FROM ranked CROSS JOIN vandus_fts ON vandus_fts.rowid = ranked.fts_rowid"
              " CROSS JOIN vandus r ON r.uid = vandus_fts.uid"
              " ORDER BY ranked.score, r.created_at DESC, r.uid DESC LIMIT ? OFFSET ?";
  return query;
}

std::string by_date_statement(std::string_view where, SortOrder sort) {
  return "SELECT " + std::string(kItemColumns) + " FROM vandus r " + std::string(where) + " ORDER BY " +
         by_date_order(sort) + " LIMIT ? OFFSET ?";
}

SqlQuery filter_only_query(const SearchRequest& request, const Filters& filters) {
  const std::string where = filters.clauses.empty() ? "" : "WHERE " + joined(filters.clauses, " AND ");
  SqlQuery query{by_date_statement(where, request.sort), filters.values};
  append_page(query.values, request);
  return query;
}

SqlQuery full_text_query(const SearchRequest& request, const Filters& filters, std::string match) {
  const std::string order =
      request.sort == SortOrder::Relevance ? std::string(kRelevanceOrder) : by_date_order(request.sort);
  SqlQuery query;
  query.sql = "SELECT " + std::string(kItemColumns) +
              " FROM vandus_fts JOIN vandus r ON r.uid = vandus_fts.uid\n" + std::string(kFtsLineIndent) +
              "WHERE vandus_fts MATCH ?" + and_filters(filters) + " ORDER BY " + order + " LIMIT ? OFFSET ?";
  query.values.emplace_back(std::move(match));
  query.values.insert(query.values.end(), filters.values.begin(), filters.values.end());
  append_page(query.values, request);
  return query;
}

SqlQuery like_scan_query(const SearchRequest& request, const Filters& filters,
                         std::string_view lowered_text) {
  SqlQuery query{by_date_statement("WHERE " + like_scan_clause() + and_filters(filters), request.sort), {}};
  for (int column = 0; column < 4; ++column) query.values.emplace_back(contains_pattern(lowered_text));
  query.values.insert(query.values.end(), filters.values.begin(), filters.values.end());
  append_page(query.values, request);
  return query;
}

void fold_function(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* bytes = sqlite3_value_text(arguments[0]);
  const int length = sqlite3_value_bytes(arguments[0]);
  if (bytes == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  const std::string lowered =
      unicode_lower(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)));
  sqlite3_result_text64(context, lowered.data(), lowered.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string_view value_text(sqlite3_value* value) {
  const auto* bytes = sqlite3_value_text(value);
  if (bytes == nullptr) return {};
  return {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

void tag_match_function(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
    sqlite3_result_int(context, 0);
    return;
  }
  const std::string pattern(value_text(arguments[1]));
  // No escape character: "%" and "_" in a tag filter stay wildcards, as in LIKE.
  constexpr unsigned kNoEscape = 0;
  for (const std::string& tag : parse_string_list(std::string(value_text(arguments[0])))) {
    if (sqlite3_strlike(pattern.c_str(), unicode_lower(tag).c_str(), kNoEscape) == 0) {
      sqlite3_result_int(context, 1);
      return;
    }
  }
  sqlite3_result_int(context, 0);
}

Status register_function(sqlite3* db, std::string_view name, int arguments,
                         void (*function)(sqlite3_context*, int, sqlite3_value**)) {
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  if (sqlite3_create_function_v2(db, std::string(name).c_str(), arguments, kFlags, nullptr, function, nullptr,
                                 nullptr, nullptr) != SQLITE_OK) {
    return Error(sqlite3_errmsg(db));
  }
  return {};
}

}  // namespace

QueryWords split_query(std::string_view query) {
  QueryWords words;
  std::vector<std::string> text_words;
  for (std::string_view token : split_unicode_space(trim_unicode_space(query))) {
    std::string lowered = unicode_lower(token);
    if (lowered.size() > kTagPrefix.size() && lowered.starts_with(kTagPrefix)) {
      words.tags.push_back(lowered.substr(kTagPrefix.size()));
    } else {
      text_words.emplace_back(token);
    }
  }
  words.text = joined(text_words, " ");
  return words;
}

std::vector<std::string> fts_terms(std::string_view lowered_text) { return search_terms(lowered_text).words; }

SearchPlan plan_search(const SearchRequest& request, const WordSpans& word_spans,
                       const WordTexts& word_texts) {
  const QueryWords words = split_query(request.query);
  const Filters filters = shared_filters(request, words.tags);
  SearchPlan plan;
  if (words.text.empty()) {
    plan.primary = filter_only_query(request, filters);
    return plan;
  }
  const std::string lowered = unicode_lower(words.text);
  const SearchTerms terms = search_terms(lowered, word_spans, word_texts);
  if (terms.words.empty() && terms.literals.empty()) {
    // Text made only of punctuation: the tags alone decide, and with no
    // tags there is nothing to search for.
    if (!words.tags.empty()) plan.primary = filter_only_query(request, filters);
    return plan;
  }
  // The substring conditions come first, then the filters every statement shares.
  const Filters searched = shared_filters(request, words.tags, terms.literals);
  if (terms.words.empty()) {
    // Nothing for the word index to rank: the substring matches, newest first.
    plan.primary = filter_only_query(request, searched);
  } else {
    const std::string match = words_match(terms.words);
    plan.primary = full_text_query(request, searched, match);
    if (request.sort == SortOrder::Relevance && searched.clauses.empty())
      plan.ranked = RankedSearch{match, terms.phrases};
  }
  plan.fallback = like_scan_query(request, filters, lowered);
  return plan;
}

// The full-text statement's page from the ranked index rows: the best
// offset + limit rows by rank and every row tied with the last of them, joined
// to their items and ordered as the statement orders. A row outside them
// ranks strictly worse than all of them, so it could not be on the page,
// unless some of them have no item (the join drops them): then more rows are
// taken. None: too many rows to join (a deep page, a long run of equal
// ranks), the caller runs the statement instead.
Result<std::optional<std::vector<Vandu>>> ranked_search_page(VaultDb& db, const SearchRequest& request,
                                                             const RankedSearch& search,
                                                             std::vector<SkippedRow>* skipped) {
  using Page = std::optional<std::vector<Vandu>>;
  auto matches = collect_matches(db, search.match, search.terms);
  if (!matches) return std::move(matches).take_error();
  const std::size_t matched = matches->rowids.size();
  if (matched == 0) return Page(std::vector<Vandu>());

  const uint64_t page_end = static_cast<uint64_t>(std::max<int64_t>(request.offset, 0)) +
                            static_cast<uint64_t>(std::max<int64_t>(request.limit, 1));
  std::size_t wanted = static_cast<std::size_t>(std::min<uint64_t>(page_end, matched));
  const auto better = [](const RankedRow& a, const RankedRow& b) { return a.score < b.score; };
  for (;;) {
    // At least `wanted` rows would be joined.
    if (wanted > kMaxRankedRows) return Page();
    auto best = best_matches(db, *matches, wanted);
    if (!best) return std::move(best).take_error();
    std::vector<RankedRow>& rows = best->rows;
    const std::size_t take = std::min(wanted, rows.size());
    // The best `take` rows to the front, in no order (the statement orders
    // them), then every further row tied with the worst of them.
    std::nth_element(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(take - 1), rows.end(), better);
    const double edge = rows[take - 1].score;
    const auto tied_end = std::partition(rows.begin() + static_cast<std::ptrdiff_t>(take), rows.end(),
                                         [edge](const RankedRow& row) { return row.score <= edge; });
    const auto end = static_cast<std::size_t>(tied_end - rows.begin());
    if (end > kMaxRankedRows) return Page();
    SqlQuery query = ranked_rows_query(rows, end);
    append_page(query.values, request);
    std::vector<SkippedRow> page_skipped;
    auto items = query_items(db, query.sql, query.values, skipped != nullptr ? &page_skipped : nullptr);
    if (!items) return std::move(items).take_error();
    const uint64_t read = items->size() + page_skipped.size();
    if (read >= static_cast<uint64_t>(request.limit) || (best->all && end == rows.size())) {
      if (skipped != nullptr) skipped->insert(skipped->end(), page_skipped.begin(), page_skipped.end());
      return Page(std::move(*items));
    }
    wanted = std::min(matched, 2 * end);
  }
}

Result<std::vector<Vandu>> search_items(VaultDb& db, const SearchRequest& request,
                                        std::vector<SkippedRow>* skipped) {
  const WordTokenizer words(db);
  const SearchPlan plan = plan_search(
      request, [&words](std::string_view text) { return words.spans(text); },
      [&words](std::string_view text) { return words.words(text); });
  if (!plan.primary) return std::vector<Vandu>();
  if (plan.ranked) {
    auto page = ranked_search_page(db, request, *plan.ranked, skipped);
    if (page.ok() && page->has_value()) return std::move(**page);
  }
  std::vector<SkippedRow> primary_skipped;
  auto items = query_items(db, plan.primary->sql, plan.primary->values, skipped ? &primary_skipped : nullptr);
  // A full-text failure (query syntax, a missing or damaged index, an
  // unreadable row when rows are not skipped) is not the user's concern:
  // the plain scan answers.
  if (items.ok() || !plan.fallback) {
    if (skipped != nullptr) skipped->insert(skipped->end(), primary_skipped.begin(), primary_skipped.end());
    return items;
  }
  return query_items(db, plan.fallback->sql, plan.fallback->values, skipped);
}

Status register_search_functions(sqlite3* db) {
  if (Status fold = register_function(db, kTextFoldFunction, 1, fold_function); !fold) return fold;
  return register_function(db, kTagMatchFunction, 2, tag_match_function);
}

}  // namespace vandu
