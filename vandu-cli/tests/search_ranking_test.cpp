// Ranking inside the full-text index gives exactly the rows and the order of
// the full-text statement: the same bm25 scores, the same ties broken by
// creation time and uid, the same rows dropped or doubled by the join, on a
// vault of texts cut from this machine's licence and manual pages (English,
// German, French, Russian, Japanese).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>

#include "temp_dir.h"
#include "util/unicode_case.h"
#include "vault/fts_rank.h"
#include "vault/search_queries.h"
#include "vault/vault_open.h"
#include "vault/vault_reads.h"
#include "vault/word_tokenizer.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VaultFixture;

constexpr int kItems = 2500;

std::vector<std::string> corpus_lines() {
  std::ifstream file(std::string(VANDU_TEST_DATA) + "/search_corpus.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// At most `bytes` bytes of `text`, never cutting a character.
std::string first_characters(const std::string& text, std::size_t bytes) {
  std::size_t cut = std::min(bytes, text.size());
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

std::vector<std::string> uids(const std::vector<Vandu>& items) {
  std::vector<std::string> out;
  for (const Vandu& item : items) out.push_back(item.uid);
  return out;
}

class SearchRanking : public ::testing::Test {
 protected:
  SearchRanking() : fixture_(temp_.path() / "app") {
    const std::vector<std::string> lines = corpus_lines();
    std::mt19937 random(20261215);
    fixture_.exec("BEGIN");
    for (int i = 0; i < kItems; ++i) {
      // Whole lines, often repeated (equal texts rank equally) and often
      // made in one second (equal ranks then fall to the uid).
      std::string content = lines[random() % lines.size()];
      if (random() % 3 == 0) content += " " + lines[random() % lines.size()];
      const std::string uid =
          "01a279cb-" + std::to_string(1000000 + random() % 9000000) + "-" + std::to_string(i);
      testing::FixtureRow row{.uid = uid,
                              .created_at = int64_t{1700000000 + static_cast<int64_t>(random() % 40)},
                              .content = content};
      if (random() % 4 == 0) row.title = first_characters(lines[random() % lines.size()], 40);
      if (random() % 5 == 0) row.user_tags = std::string(R"(["software","notes"])");
      fixture_.insert(row);
    }
    // Index rows the join drops (no item) or doubles (a second row for one item).
    fixture_.exec(
        "INSERT INTO vandus_fts (uid, body, tags) VALUES ('gone-1', 'the program the license', '')");
    fixture_.exec("INSERT INTO vandus_fts (uid, body, tags) VALUES ('gone-2', 'the the the', '')");
    fixture_.exec(
        "INSERT INTO vandus_fts (uid, body, tags) SELECT uid, 'the software license program', '' FROM vandus "
        "ORDER BY uid LIMIT 3");
    fixture_.exec("COMMIT");
  }

  VaultDb open() {
    auto db = open_vault_at(fixture_.db_path());
    if (!db) throw std::runtime_error(db.error().display());
    return std::move(*db);
  }

  testsupport::TempDir temp_;
  VaultFixture fixture_;
};

const char* const kQueries[] = {"the",           "of",     "License",     "software", "a",
                                "free software", "the of", "program the", "passwd",   "Passwort",
                                "mot",           "пароль", "справочной",  "Handbuch", "keyword"};

// SQLite's own bm25 for every row the match expression finds, by index row;
// a statement that cannot run fails the test and gives no scores.
std::map<int64_t, double> sqlite_bm25_scores(VaultDb& db, const std::string& match) {
  std::map<int64_t, double> scores;
  auto stmt =
      db.prepare("SELECT rowid, bm25(vandus_fts, 10.0, 5.0) FROM vandus_fts WHERE vandus_fts MATCH ?1");
  if (!stmt.ok() || !stmt->bind(1, match).ok()) {
    ADD_FAILURE() << "bm25 statement for " << match;
    return scores;
  }
  while (*stmt->step()) scores[stmt->column_int64(0)] = sqlite3_column_double(stmt->raw(), 1);
  return scores;
}

TEST_F(SearchRanking, ScoresAreTheIndexOwnBm25) {
  VaultDb db = open();
  for (const char* query : kQueries) {
    const SearchPlan plan = plan_search({.query = query});
    ASSERT_TRUE(plan.ranked) << query;
    auto matches = collect_matches(db, plan.ranked->match, plan.ranked->terms);
    ASSERT_TRUE(matches.ok()) << query << ": " << matches.error().display();
    auto ranked = best_matches(db, *matches, matches->rowids.size());
    ASSERT_TRUE(ranked.ok()) << query << ": " << ranked.error().display();
    EXPECT_TRUE(ranked->all) << query;
    std::map<int64_t, double> builtin = sqlite_bm25_scores(db, plan.ranked->match);
    ASSERT_EQ(ranked->rows.size(), builtin.size()) << query;
    EXPECT_GT(builtin.size(), 0u) << query;
    for (const RankedRow& row : ranked->rows) EXPECT_EQ(row.score, builtin[row.fts_rowid]) << query;
  }
}

TEST_F(SearchRanking, TheBestRowsHoldEveryRowThatCanReachThePage) {
  VaultDb db = open();
  std::size_t pruned = 0;
  for (const char* query : kQueries) {
    const SearchPlan plan = plan_search({.query = query});
    auto matches = collect_matches(db, plan.ranked->match, plan.ranked->terms);
    ASSERT_TRUE(matches.ok()) << query;
    std::map<int64_t, double> builtin = sqlite_bm25_scores(db, plan.ranked->match);
    std::vector<double> ordered;
    for (const auto& [rowid, score] : builtin) ordered.push_back(score);
    std::sort(ordered.begin(), ordered.end());
    for (std::size_t wanted : {std::size_t{1}, std::size_t{7}, std::size_t{50}, std::size_t{400}}) {
      if (wanted > ordered.size()) continue;
      auto best = best_matches(db, *matches, wanted);
      ASSERT_TRUE(best.ok()) << query;
      std::map<int64_t, double> held;
      for (const RankedRow& row : best->rows) held[row.fts_rowid] = row.score;
      EXPECT_EQ(best->all, held.size() == builtin.size()) << query;
      if (!best->all) ++pruned;
      // Every row as good as the wanted-th best is held, with bm25's own score.
      const double edge = ordered[wanted - 1];
      for (const auto& [rowid, score] : builtin) {
        if (score > edge) continue;
        ASSERT_TRUE(held.contains(rowid)) << query << " wanted " << wanted << " rowid " << rowid;
        EXPECT_EQ(held[rowid], score) << query;
      }
      for (const auto& [rowid, score] : held) EXPECT_EQ(score, builtin[rowid]) << query;
    }
  }
  // Broad queries read the sizes of only some of their rows.
  EXPECT_GT(pruned, 0u);
}

TEST_F(SearchRanking, PagesAreTheFullTextStatementRowsInItsOrder) {
  VaultDb db = open();
  const std::pair<int64_t, int64_t> pages[] = {{50, 0}, {7, 13}, {1, 0}, {20, 2490}, {3000, 0}, {50, 100000}};
  for (const char* query : kQueries) {
    for (const auto& [limit, offset] : pages) {
      const SearchRequest request{.query = query, .limit = limit, .offset = offset};
      const SearchPlan plan = plan_search(request);
      auto statement = query_items(db, plan.primary->sql, plan.primary->values);
      ASSERT_TRUE(statement.ok()) << statement.error().display();
      auto page = ranked_search_page(db, request, *plan.ranked);
      ASSERT_TRUE(page.ok()) << page.error().display();
      ASSERT_TRUE(page->has_value()) << query << " " << limit << " " << offset;
      EXPECT_EQ(uids(**page), uids(*statement)) << query << " limit " << limit << " offset " << offset;
      auto searched = search_items(db, request);
      ASSERT_TRUE(searched.ok());
      EXPECT_EQ(uids(*searched), uids(*statement)) << query;
    }
  }
}

// Words of a script written without spaces are found inside their runs
// through the trigram index, newest first: exactly the items whose text
// holds them.
TEST_F(SearchRanking, RunsWithoutSpacesAreFoundAsSubstringsNewestFirst) {
  VaultDb db = open();
  for (const char* query : {"\u30DE\u30CB\u30E5\u30A2\u30EB", "\u30CB\u30E5\u30A2", "\u30A2"}) {
    const SearchRequest request{.query = query, .limit = 3000};
    EXPECT_FALSE(plan_search(request).ranked) << query;
    auto items = search_items(db, request);
    ASSERT_TRUE(items.ok()) << items.error().display();
    std::vector<std::string> expected;
    for (const auto& row : fixture_.rows("SELECT uid FROM vandus WHERE instr(coalesce(content, '') || ' ' || "
                                         "coalesce(title, ''), '" +
                                         std::string(query) + "') > 0 ORDER BY created_at DESC, uid DESC"))
      expected.push_back(row.at(0));
    EXPECT_FALSE(expected.empty()) << query;
    EXPECT_EQ(uids(*items), expected) << query;
  }
}

TEST_F(SearchRanking, OnlyUnfilteredRelevanceSearchesAreRankedInTheIndex) {
  EXPECT_TRUE(plan_search({.query = "the"}).ranked);
  EXPECT_FALSE(plan_search({.query = "the", .vault = true}).ranked);
  EXPECT_FALSE(plan_search({.query = "the tag:x"}).ranked);
  EXPECT_FALSE(plan_search({.query = "the", .after = 1}).ranked);
  EXPECT_FALSE(plan_search({.query = "the", .sort = SortOrder::Newest}).ranked);
  EXPECT_FALSE(plan_search({.query = ""}).ranked);
}

TEST_F(SearchRanking, WithoutRowSizesTheStatementAnswers) {
  // An index made with columnsize=0 keeps no row sizes: bm25 counts the
  // tokens itself, and the ranking inside the index gives way to the statement.
  fixture_.exec("CREATE TABLE kept AS SELECT uid, body, tags FROM vandus_fts");
  fixture_.exec("DROP TABLE vandus_fts");
  fixture_.exec("CREATE VIRTUAL TABLE vandus_fts USING fts5(uid UNINDEXED, body, tags, columnsize=0)");
  fixture_.exec("INSERT INTO vandus_fts (uid, body, tags) SELECT uid, body, tags FROM kept");
  VaultDb db = open();
  const SearchRequest request{.query = "the", .limit = 10, .offset = 5};
  const SearchPlan plan = plan_search(request);
  EXPECT_FALSE(ranked_search_page(db, request, *plan.ranked).ok());
  auto statement = query_items(db, plan.primary->sql, plan.primary->values);
  ASSERT_TRUE(statement.ok()) << statement.error().display();
  auto items = search_items(db, request);
  ASSERT_TRUE(items.ok()) << items.error().display();
  EXPECT_EQ(items->size(), 10u);
  EXPECT_EQ(uids(*items), uids(*statement));
}

// A word with marks, stored composed in some items and decomposed in others
// (as macOS names files), under tokenizers that fold the two forms into one
// word for some letters and not for others.
struct FormsCase {
  const char* name;
  const char* tokenize;  // the word index's tokenize option
};

class SearchBothForms : public ::testing::TestWithParam<FormsCase> {
 protected:
  // Composed forms; every third item holds one of them decomposed instead.
  static constexpr const char* kWords[] = {"caf\u00E9",
                                           "\u1F04\u03BB\u03C6\u03B1",  // ἄλφα
                                           "\u0439\u043E\u0434",        // йод
                                           "ti\u1EBFng",                // tiếng
                                           "Z\u00FCrich"};
  static constexpr int kItems = 90;

  SearchBothForms() : fixture_(temp_.path() / "app", testing::FixtureSchema{.fts = false}) {
    fixture_.exec(
        std::string("CREATE VIRTUAL TABLE vandus_fts USING fts5(uid UNINDEXED, body, tags, tokenize='") +
        GetParam().tokenize + "')");
    fixture_.exec("BEGIN");
    std::mt19937 random(20261217);
    for (int i = 0; i < kItems; ++i) {
      const std::string word = kWords[i % std::size(kWords)];
      const bool decomposed = i % 3 == 0;
      const std::string form = decomposed ? unicode_decomposed(word) : word;
      std::string content = "note " + form;
      // Texts of several lengths, some holding the word twice, so that the
      // ranks differ.
      for (unsigned extra = random() % 6; extra > 0; --extra)
        content += " filler" + std::to_string(random() % 9);
      if (random() % 4 == 0) content += " " + form;
      const std::string uid =
          "01a279cb-" + std::to_string(1000 + i) + "-7000-8000-0000000000" + std::to_string(10 + i % 90);
      fixture_.insert({.uid = uid, .created_at = int64_t{1700000000 + i}, .content = content}, false);
      fixture_.exec("INSERT INTO vandus_fts (uid, body, tags) VALUES ('" + uid + "', '" + content + "', '')");
      holders_[word].push_back(uid);
    }
    fixture_.exec("COMMIT");
  }

  testsupport::TempDir temp_;
  testing::VaultFixture fixture_;
  std::map<std::string, std::vector<std::string>>
      holders_;  // composed word -> items holding it in either form
};

// Typed in either form, a word finds every item that holds it in either
// form; the page is the full-text statement's rows in its order; and a row
// holding one form scores exactly as for that form's phrase alone, so bm25
// never counts the two forms twice.
TEST_P(SearchBothForms, EitherFormFindsBothAndRanksAsTheStatement) {
  auto opened = open_vault_at(fixture_.db_path());
  ASSERT_TRUE(opened.ok()) << opened.error().display();
  VaultDb& db = *opened;
  const WordTokenizer words(db);
  const auto spans = [&words](std::string_view text) { return words.spans(text); };
  const auto texts = [&words](std::string_view text) { return words.words(text); };
  for (const char* word : kWords) {
    for (const std::string& typed : {std::string(word), unicode_decomposed(word)}) {
      const SearchRequest request{.query = "note " + typed, .limit = 1000};
      const SearchPlan plan = plan_search(request, spans, texts);
      ASSERT_TRUE(plan.primary && plan.ranked) << typed;
      auto statement = query_items(db, plan.primary->sql, plan.primary->values);
      ASSERT_TRUE(statement.ok()) << statement.error().display();
      std::vector<std::string> found = uids(*statement);
      std::vector<std::string> expected = holders_[word];
      std::sort(found.begin(), found.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(found, expected) << GetParam().name << ": " << typed;
      // Ranked inside the index, not left to the statement.
      auto ranked = ranked_search_page(db, request, *plan.ranked);
      ASSERT_TRUE(ranked.ok()) << ranked.error().display();
      ASSERT_TRUE(ranked->has_value()) << typed;
      EXPECT_EQ(uids(**ranked), uids(*statement)) << typed;
      // The forms the index holds alike are one phrase, as typed.
      const std::string lowered = unicode_lower(typed);
      const bool alike = words.words(unicode_composed(lowered)) == words.words(unicode_decomposed(lowered));
      ASSERT_EQ(plan.ranked->terms.size(), alike ? 2U : 3U) << typed;
      const std::map<int64_t, double> both = sqlite_bm25_scores(db, plan.ranked->match);
      std::map<int64_t, double> alone;
      for (std::size_t form = 1; form < plan.ranked->terms.size(); ++form) {
        for (const auto& [rowid, score] :
             sqlite_bm25_scores(db, plan.ranked->terms[0] + " " + plan.ranked->terms[form])) {
          EXPECT_EQ(alone.count(rowid), 0U) << "a row holds both forms: " << typed;
          alone[rowid] = score;
        }
      }
      EXPECT_EQ(both, alone) << typed;
    }
  }
}

const FormsCase kFormsCases[] = {{"unicode61", "unicode61"},
                                 {"marks kept", "unicode61 remove_diacritics 0"},
                                 {"marks of all letters taken off", "unicode61 remove_diacritics 2"}};

INSTANTIATE_TEST_SUITE_P(Tokenizers, SearchBothForms, ::testing::ValuesIn(kFormsCases), [](const auto& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
});

}  // namespace
}  // namespace vandu
