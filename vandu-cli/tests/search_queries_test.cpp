// Search: query words, full-text terms, the statements a request builds, and
// the results on fixture vaults (relevance, order, dates, tags, the LIKE
// fallback), plus the Unicode folding that tags are matched with.
#include <gtest/gtest.h>

#include "temp_dir.h"
#include "util/unicode_case.h"
#include "vault/search_queries.h"
#include "vault/search_terms.h"
#include "vault/vault_open.h"
#include "vault/vault_reads.h"
#include "vault/word_tokenizer.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::FixtureRow;
using testing::FixtureSchema;
using testing::VaultFixture;

// Each pair is input then expected result, and the input is streamed into the message so a failure
// names its case. The sigma cases show that the lowered form of capital sigma depends on what
// follows it: the end of the text or a quote gives the final form, and a letter gives the ordinary
// one.
TEST(UnicodeLower, FoldsLikeTheFullUnicodeMapping) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Report 2024", "report 2024"},
      {"\xC3\x9C"
       "ber",
       "\xC3\xBC"
       "ber"},                                                                   // Über
      {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},                                   // İ gains a combining dot
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // ΟΔΟΣ: final sigma
      {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},                                  // ΣΑ: sigma not final
      {"[\"\xCE\x9F\xCE\xA3\"]", "[\"\xCE\xBF\xCF\x82\"]"},                      // a quote ends the word
      {"\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2",
       "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"A\xFF"
       "B",
       "a\xFF"
       "b"},  // invalid bytes pass through
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(unicode_lower(input), expected) << input;
}

// Trimming removes only leading and trailing white space, so the NBSP and tab between the letters
// survive. Splitting treats those same characters as separators. Traced: U+3000 and the space go
// from the front, U+2028 and the newline from the back, and the split then yields exactly "a",
// "b", "c".
TEST(UnicodeSpace, SplitsAndTrimsOnEveryWhiteSpaceCharacter) {
  const std::string text =
      "\xE3\x80\x80 a\xC2\xA0"
      "b\tc\xE2\x80\xA8\n";  // U+3000, NBSP, U+2028
  EXPECT_EQ(trim_unicode_space(text),
            "a\xC2\xA0"
            "b\tc");
  EXPECT_EQ(split_unicode_space(text), (std::vector<std::string_view>{"a", "b", "c"}));
  // Blank or empty input gives an empty string or an empty vector, never a vector holding one
  // empty piece.
  EXPECT_EQ(trim_unicode_space(" \t "), "");
  EXPECT_TRUE(split_unicode_space("").empty());
}

// A piece becomes a tag only when it starts with "tag:" in any letter case and has something after
// the prefix. The tag is lowered with the Unicode folding, and the remaining pieces are rejoined
// with single ASCII spaces.
TEST(SplitQuery, SeparatesTagWordsFromText) {
  struct Case {
    std::string query;
    std::vector<std::string> tags;
    std::string text;
  };
  // Traces: a bare "tag:" stays as text, a repeated tag is kept twice rather than deduplicated,
  // only the first "tag:" is cut so "TAG:x:y" keeps "x:y", and the ideographic space separates
  // pieces just as ASCII spaces do.
  const std::vector<Case> cases = {
      {"Tag:Work report", {"work"}, "report"},
      {"tag:", {}, "tag:"},
      {"tag:a tag:a", {"a", "a"}, ""},
      {"  Big   Invoice\xE3\x80\x80tag:\xC3\x9C"
       "ber ",
       {"\xC3\xBC"
        "ber"},
       "Big Invoice"},
      {"TAG:x:y", {"x:y"}, ""},
  };
  for (const Case& c : cases) {
    const QueryWords words = split_query(c.query);
    EXPECT_EQ(words.tags, c.tags) << c.query;
    EXPECT_EQ(words.text, c.text) << c.query;
  }
}

// Each space-separated piece becomes one quoted phrase with a trailing * for prefix matching. The
// piece is kept whole with its punctuation, so the index tokenizes the phrase the same way it
// tokenized the stored body.
TEST(FtsTerms, QuotesEachPieceWholeSoTheIndexSplitsItAsItSplitStoredText) {
  EXPECT_EQ(fts_terms("caf\xC3\xA9 menu"), (std::vector<std::string>{"\"caf\xC3\xA9\"*", "\"menu\"*"}));
  // Separators stay: the index reads "re:invoice" as the words re, invoice.
  EXPECT_EQ(fts_terms("re:invoice"), (std::vector<std::string>{"\"re:invoice\"*"}));
  EXPECT_EQ(fts_terms("print(os.getcwd()) std::vector"),
            (std::vector<std::string>{"\"print(os.getcwd())\"*", "\"std::vector\"*"}));
  // A double quote is doubled inside the phrase; pieces without a word go.
  EXPECT_EQ(fts_terms("\"a\" (or) b*^ : ***"),
            (std::vector<std::string>{"\"\"\"a\"\"\"*", "\"(or)\"*", "\"b*^\"*"}));
  // A piece with no word character at all is dropped: stars, an empty quoted string, bare
  // parentheses, a dash and guillemets. Input made only of such pieces therefore gives no terms.
  EXPECT_TRUE(fts_terms("*** \"\" () \xE2\x80\x94 \xC2\xAB\xC2\xBB").empty());  // also — and « »
}

// A piece goes to the literals when it holds characters the word index would not split into
// separate words, such as the labelled scripts, emoji and symbols. Cyrillic, Arabic and Devanagari
// stay as prefix phrases. A mixed piece such as letters and digits followed by katakana goes to
// the literals whole.
TEST(SearchTerms, WordsTheIndexCannotSplitAreLiterals) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
    std::vector<std::string> literals;
  };
  // Compare the last two groups: a piece holding a symbol becomes a literal, while a piece only
  // wrapped in punctuation stays a word phrase.
  const Case cases[] = {
      {"localhost:8080 key=value", {"\"localhost:8080\"*", "\"key=value\"*"}, {}},
      {"\u30BF\u30EF\u30FC", {}, {"\u30BF\u30EF\u30FC"}},              // katakana
      {"\u5317\u4EAC meeting", {"\"meeting\"*"}, {"\u5317\u4EAC"}},    // Han
      {"\u0E04\u0E23\u0E31\u0E1A", {}, {"\u0E04\u0E23\u0E31\u0E1A"}},  // Thai
      {"\uC11C\uC6B8", {}, {"\uC11C\uC6B8"}},                          // Hangul
      {"\U0001F389 party", {"\"party\"*"}, {"\U0001F389"}},            // emoji
      {"\u2764\uFE0F \u20AC100", {}, {"\u2764\uFE0F", "\u20AC100"}},   // dingbat, currency
      {"iphone15\u30D7\u30ED", {}, {"iphone15\u30D7\u30ED"}},
      {"\u00A9acme \u00ABquoted\u00BB",
       {"\"\u00ABquoted\u00BB\"*"},
       {"\u00A9acme"}},  // © is a symbol, « » punctuation                  // mixed run
      {"\u043F\u0440\u0438\u0432\u0435\u0442 \u0645\u0631\u062D\u0628\u0627",  // Cyrillic, Arabic
       {"\"\u043F\u0440\u0438\u0432\u0435\u0442\"*", "\"\u0645\u0631\u062D\u0628\u0627\"*"},
       {}},
      {"\u0928\u092E\u0938\u094D\u0924\u0947",
       {"\"\u0928\u092E\u0938\u094D\u0924\u0947\"*"},
       {}},  // Devanagari
  };
  for (const Case& c : cases) {
    const SearchTerms terms = search_terms(c.text);
    EXPECT_EQ(terms.words, c.words) << c.text;
    EXPECT_EQ(terms.literals, c.literals) << c.text;
  }
  // A trigram phrase is quoted with inner quotes doubled but gets no trailing *, unlike the word
  // phrases above.
  EXPECT_EQ(trigram_phrase("a\"b"), "\"a\"\"b\"");
}

// A word goes to the index in its other form too only when the index holds
// that form as other words; the form typed comes first.
TEST(SearchTerms, TheOtherFormOfAWordIsAskedForWhenTheIndexHoldsItApart) {
  // as_typed reports that the index holds exactly the text it is given, so the two forms of a word
  // count as different stored texts.
  const WordTexts as_typed = [](std::string_view text) {
    return std::optional<std::vector<std::string>>({std::string(text)});
  };
  // composing maps every form to its composed text, so both forms collapse to one stored text and
  // no alternative is needed.
  const WordTexts composing = [](std::string_view text) {
    return std::optional<std::vector<std::string>>({unicode_composed(text)});
  };
  const std::string composed = "caf\xC3\xA9", decomposed = "cafe\xCC\x81";
  const auto phrase = [](const std::string& form) { return "\"" + form + "\"*"; };
  // Held apart, the word becomes an OR group with the typed form first. phrases lists every form
  // and every other word as separate entries.
  const SearchTerms apart = search_terms(composed + " menu", default_word_spans, as_typed);
  EXPECT_EQ(apart.words, (std::vector<std::string>{"(" + phrase(composed) + " OR " + phrase(decomposed) + ")",
                                                   phrase("menu")}));
  EXPECT_EQ(apart.phrases, (std::vector<std::string>{phrase(composed), phrase(decomposed), phrase("menu")}));
  // Typing the other form flips the order inside the group, which shows the typed form always
  // leads.
  const SearchTerms typed_decomposed = search_terms(decomposed, default_word_spans, as_typed);
  EXPECT_EQ(typed_decomposed.words,
            (std::vector<std::string>{"(" + phrase(decomposed) + " OR " + phrase(composed) + ")"}));
  // Held alike, or not known: the phrase as typed alone.
  for (const WordTexts& texts : {composing, WordTexts(unknown_word_texts)}) {
    // In both cases words holds the typed phrase alone, and phrases matches words.
    const SearchTerms one = search_terms(decomposed, default_word_spans, texts);
    EXPECT_EQ(one.words, (std::vector<std::string>{phrase(decomposed)}));
    EXPECT_EQ(one.phrases, one.words);
  }
}

// The parser finds the tokenize option in the fts5 argument list and splits its value into words.
// Without the option the result is unicode61. Quoting with ', " or [] all work, and keywords match
// in any case. The value is unescaped before splitting: 'unicode61 separators ''.,''' becomes
// unicode61 separators '.,' and then gives ".,". A quote that never closes, or text with no
// argument list, gives an empty vector.
TEST(DeclaredTokenizer, ReadsTheTokenizeOptionAsFts5Does) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"CREATE VIRTUAL TABLE vandus_fts USING fts5(uid UNINDEXED, body, tags)", {"unicode61"}},
      {"CREATE VIRTUAL TABLE vandus_fts USING fts5(uid UNINDEXED, body, tags, tokenize='porter unicode61')",
       {"porter", "unicode61"}},
      {"CREATE VIRTUAL TABLE \"vandus_fts\" USING FTS5(body, tags, uid UNINDEXED, TOKENIZE = porter)",
       {"porter"}},
      {"create virtual table vandus_fts using fts5(body, tokenize = \"unicode61 remove_diacritics 2 "
       "tokenchars '-_'\", tags, uid unindexed)",
       {"unicode61", "remove_diacritics", "2", "tokenchars", "-_"}},
      {"CREATE VIRTUAL TABLE vandus_fts USING fts5(body, tags, tokenize='unicode61 separators ''.,''')",
       {"unicode61", "separators", ".,"}},
      {"CREATE VIRTUAL TABLE vandus_fts USING fts5(body, tags, prefix='2 3', tokenize=[trigram])",
       {"trigram"}},
      {"CREATE VIRTUAL TABLE vandus_fts USING fts5(body, tags, tokenize='unicode61", {}},  // never closes
      {"CREATE TABLE vandus_fts (uid TEXT)", {"unicode61"}},
      {"no arguments at all", {}},
  };
  for (const auto& [declaration, expected] : cases)
    EXPECT_EQ(declared_tokenizer(declaration), expected) << declaration;
}

// The words of a query are what the index's own tokenizer makes of them:
// its options (here "tokenchars") decide, not a table of ours.
TEST(WordTokenizer, SplitsAsTheWordIndexDeclares) {
  // Spans are half-open byte offsets into "e-mail, now". By default the hyphen splits e {0,1} from
  // mail {2,6}. With tokenchars '-' the whole of e-mail is {0,6}. With separators 'a' mail breaks
  // into m {2,3} and il {4,6}.
  const std::pair<std::string, std::vector<TokenSpan>> cases[] = {
      {"(uid UNINDEXED, body, tags)", {{0, 1}, {2, 6}, {8, 11}}},
      {"(uid UNINDEXED, body, tags, tokenize = \"unicode61 tokenchars '-'\")", {{0, 6}, {8, 11}}},
      {"(uid UNINDEXED, body, tags, tokenize = 'unicode61 separators ''a''')",
       {{0, 1}, {2, 3}, {4, 6}, {8, 11}}},
  };
  for (const auto& [declaration, spans] : cases) {
    // Each case needs its own vault without the fixture's index, so that its own CREATE VIRTUAL
    // TABLE is the declaration the tokenizer reads from the opened database.
    testsupport::TempDir home;
    VaultFixture vault(home.path() / "app", FixtureSchema{.fts = false});
    vault.exec("CREATE VIRTUAL TABLE vandus_fts USING fts5" + declaration);
    auto db = open_vault_at(vault.db_path());
    ASSERT_TRUE(db) << db.error().display();
    const WordTokenizer words(*db);
    EXPECT_EQ(words.spans("e-mail, now"), spans) << declaration;
  }
  // Without a word index, unicode61's default categories.
  EXPECT_EQ(default_word_spans("e-mail, now \u2122x"),
            (std::vector<TokenSpan>{{0, 1}, {2, 6}, {8, 11}, {15, 16}}));
}

// The expected statements are built from kItemColumns, so the tests compare whole statements
// without restating the column list.
std::string select_from(std::string_view rest) {
  return "SELECT " + std::string(kItemColumns) + std::string(rest);
}

// The word "Tower" is lowered and matched against vandus_fts. The Han and katakana run becomes a
// quoted trigram MATCH phrase. The emoji is bound unquoted to an instr scan over the lowered body.
// The values follow the placeholders in order: match, trigram phrase, literal, limit, offset.
TEST(PlanSearch, LiteralsAreSearchedThroughTheTrigramIndex) {
  const SearchPlan mixed =
      plan_search({.query = "\u6771\u4EAC\u30BF\u30EF\u30FC \U0001F389 Tower", .limit = 9});
  ASSERT_TRUE(mixed.primary && mixed.fallback);
  EXPECT_FALSE(mixed.ranked);
  EXPECT_EQ(mixed.primary->sql,
            select_from(" FROM vandus_fts JOIN vandus r ON r.uid = vandus_fts.uid\n"
                        "             WHERE vandus_fts MATCH ?"
                        " AND r.uid IN (SELECT uid FROM vandus_tri WHERE vandus_tri MATCH ?)"
                        " AND r.uid IN (SELECT uid FROM vandus_tri WHERE instr(unicode_lower(body), ?) > 0)"
                        " ORDER BY bm25(vandus_fts, 10.0, 5.0), r.created_at DESC, r.uid DESC"
                        " LIMIT ? OFFSET ?"));
  EXPECT_EQ(mixed.primary->values, (std::vector<SqlValue>{"\"tower\"*", "\"\u6771\u4EAC\u30BF\u30EF\u30FC\"",
                                                          "\U0001F389", int64_t{9}, int64_t{0}}));

  // With no word, the statement reads vandus alone and orders by date. The single tag is lowered,
  // wrapped in % and bound twice, once for tags and once for user_tags. Without a limit in the
  // request, the values show 50 and 0.
  const SearchPlan only = plan_search({.query = "\u30BF\u30EF\u30FC tag:Ja", .vault = true});
  ASSERT_TRUE(only.primary && only.fallback);
  EXPECT_EQ(only.primary->sql,
            select_from(" FROM vandus r WHERE r.uid IN (SELECT uid FROM vandus_tri WHERE vandus_tri MATCH ?)"
                        " AND r.promoted = 1 AND (tag_list_like(r.tags, ?) OR tag_list_like(r.user_tags, ?))"
                        " ORDER BY r.created_at DESC, r.uid DESC LIMIT ? OFFSET ?"));
  EXPECT_EQ(only.primary->values,
            (std::vector<SqlValue>{"\"\u30BF\u30EF\u30FC\"", "%ja%", "%ja%", int64_t{50}, int64_t{0}}));
}

// Empty text gives the filter-only statement and no fallback. vault adds the promoted condition,
// and limit and offset are the only values bound.
TEST(PlanSearch, ListingsRunTheFilterOnlyStatement) {
  const SearchPlan vault =
      plan_search({.query = "", .vault = true, .limit = 7, .offset = 3, .sort = SortOrder::Newest});
  ASSERT_TRUE(vault.primary);
  EXPECT_EQ(
      vault.primary->sql,
      select_from(
          " FROM vandus r WHERE r.promoted = 1 ORDER BY r.created_at DESC, r.uid DESC LIMIT ? OFFSET ?"));
  EXPECT_EQ(vault.primary->values, (std::vector<SqlValue>{int64_t{7}, int64_t{3}}));
  EXPECT_FALSE(vault.fallback);

  // Without vault or other filters the WHERE part is empty, which leaves the double space kept in
  // the expected text.
  const SearchPlan all = plan_search({.query = "", .sort = SortOrder::Newest});
  EXPECT_EQ(all.primary->sql,
            select_from(" FROM vandus r  ORDER BY r.created_at DESC, r.uid DESC LIMIT ? OFFSET ?"));
}

// Text that yields no terms and no tags plans no statement at all, even with a date filter. With a
// tag, it plans the tag-only statement, again with no fallback.
TEST(PlanSearch, SyntaxOnlyTextRunsNothingOrTheTagOnlyStatement) {
  EXPECT_FALSE(plan_search({.query = "***", .vault = true, .after = 5}).primary);
  const SearchPlan tagged = plan_search({.query = "*** tag:X", .limit = 10});
  ASSERT_TRUE(tagged.primary);
  EXPECT_FALSE(tagged.fallback);
  EXPECT_EQ(tagged.primary->sql,
            select_from(" FROM vandus r WHERE (tag_list_like(r.tags, ?) OR tag_list_like(r.user_tags, ?))"
                        " ORDER BY r.created_at DESC, r.uid DESC LIMIT ? OFFSET ?"));
  EXPECT_EQ(tagged.primary->values, (std::vector<SqlValue>{"%x%", "%x%", int64_t{10}, int64_t{0}}));
}

// Each tag adds its own clause, so the repeated tag binds four values. after and before bind to >=
// and <, making the window half-open. The fallback binds twelve values, the first being the
// lowered text wrapped in %.
TEST(PlanSearch, FullTextStatementBindsMatchTagsDatesAndPage) {
  const SearchPlan plan = plan_search(
      {.query = "tag:a tag:a Report", .vault = true, .limit = 5, .offset = 1, .after = 100, .before = 200});
  ASSERT_TRUE(plan.primary && plan.fallback);
  const std::string filters =
      " AND r.promoted = 1"
      " AND (tag_list_like(r.tags, ?) OR tag_list_like(r.user_tags, ?))"
      " AND (tag_list_like(r.tags, ?) OR tag_list_like(r.user_tags, ?))"
      " AND r.created_at >= ? AND r.created_at < ?";
  EXPECT_EQ(plan.primary->sql,
            select_from(" FROM vandus_fts JOIN vandus r ON r.uid = vandus_fts.uid\n"
                        "             WHERE vandus_fts MATCH ?" +
                        filters +
                        " ORDER BY bm25(vandus_fts, 10.0, 5.0), r.created_at DESC, r.uid DESC"
                        " LIMIT ? OFFSET ?"));
  EXPECT_EQ(plan.primary->values,
            (std::vector<SqlValue>{"\"report\"*", "%a%", "%a%", "%a%", "%a%", int64_t{100}, int64_t{200},
                                   int64_t{5}, int64_t{1}}));
  EXPECT_EQ(plan.fallback->values.size(), 4u + 4u + 2u + 2u);
  EXPECT_EQ(plan.fallback->values.front(), SqlValue("%report%"));
}

// Oldest replaces bm25 with ascending date and uid. All terms share one MATCH value joined by a
// space. The fallback pattern is the whole lowered text, "!" included. Under the default relevance
// sort the fallback orders newest first.
TEST(PlanSearch, DateOrdersReplaceRelevanceAndTheFallbackKeepsPunctuation) {
  const SearchPlan oldest = plan_search({.query = "caf\xC3\xA9 Menu!", .sort = SortOrder::Oldest});
  EXPECT_NE(oldest.primary->sql.find("ORDER BY r.created_at ASC, r.uid ASC LIMIT"), std::string::npos);
  EXPECT_EQ(oldest.primary->sql.find("bm25"), std::string::npos);
  EXPECT_EQ(oldest.primary->values.front(), SqlValue("\"caf\xC3\xA9\"* \"menu!\"*"));
  EXPECT_EQ(oldest.fallback->values.front(), SqlValue("%caf\xC3\xA9 menu!%"));
  EXPECT_NE(oldest.fallback->sql.find("ORDER BY r.created_at ASC, r.uid ASC"), std::string::npos);
  const SearchPlan relevance = plan_search({.query = "menu"});
  EXPECT_NE(relevance.fallback->sql.find("ORDER BY r.created_at DESC, r.uid DESC"), std::string::npos);
}

// uids opens a new connection for every call and turns any error into an exception, so a failing
// statement surfaces through EXPECT_NO_THROW or ends the test. It returns uids in result order.
class SearchVault : public ::testing::Test {
 protected:
  explicit SearchVault(FixtureSchema schema = {}) : fixture_(temp_.path() / "app", schema) {}

  std::vector<std::string> uids(const SearchRequest& request) {
    auto db = open_vault_at(fixture_.db_path());
    if (!db) throw std::runtime_error(db.error().display());
    auto items = search_items(*db, request);
    if (!items) throw std::runtime_error(items.error().display());
    std::vector<std::string> out;
    for (const Vandu& item : *items) out.push_back(item.uid);
    return out;
  }

  // temp_ is declared before fixture_ and is therefore built first; the fixture_ initializer
  // depends on it through temp_.path().
  testsupport::TempDir temp_;
  VaultFixture fixture_;
};

// The tag-only row is newest and its title lacks the word, so the tag is its only match. Relevance
// still ranks the body match first, while date sorts follow created_at.
TEST_F(SearchVault, RelevancePutsABodyMatchAboveATagOnlyMatch) {
  fixture_.insert({.uid = "tag-only",
                   .created_at = int64_t{300},
                   .tags = std::string(R"(["invoice"])"),
                   .title = std::string("quarterly numbers")});
  fixture_.insert(
      {.uid = "in-body", .created_at = int64_t{100}, .content = std::string("the invoice for march")});
  fixture_.insert({.uid = "unrelated", .created_at = int64_t{200}, .content = std::string("holiday plans")});
  EXPECT_EQ(uids({.query = "invoice"}), (std::vector<std::string>{"in-body", "tag-only"}));
  EXPECT_EQ(uids({.query = "invoice", .sort = SortOrder::Newest}),
            (std::vector<std::string>{"tag-only", "in-body"}));
  EXPECT_EQ(uids({.query = "invoice", .sort = SortOrder::Oldest}),
            (std::vector<std::string>{"in-body", "tag-only"}));
  EXPECT_EQ(uids({.query = "INV"}).size(), 2u);  // prefix terms, case folded
  // The page of one row at offset one is the second row in relevance order.
  EXPECT_EQ(uids({.query = "invoice", .limit = 1, .offset = 1}), (std::vector<std::string>{"tag-only"}));
}

// With equal created_at, the uid breaks the tie in the same direction as the date sort, both for
// the listing and for a full-text query.
TEST_F(SearchVault, ItemsOfOneSecondFollowTheirUids) {
  // Inserted out of uid order, all in one second and with equal rank.
  for (const std::string uid : {"0190-b", "0190-c", "0190-a"})
    fixture_.insert({.uid = uid, .created_at = int64_t{500}, .content = std::string("same words")});
  fixture_.insert({.uid = "0190-0", .created_at = int64_t{600}, .content = std::string("same words")});
  const std::vector<std::string> newest = {"0190-0", "0190-c", "0190-b", "0190-a"};
  const std::vector<std::string> oldest = {"0190-a", "0190-b", "0190-c", "0190-0"};
  EXPECT_EQ(uids({.query = "", .sort = SortOrder::Newest}), newest);
  EXPECT_EQ(uids({.query = "", .sort = SortOrder::Oldest}), oldest);
  EXPECT_EQ(uids({.query = "same", .sort = SortOrder::Newest}), newest);
  EXPECT_EQ(uids({.query = "same", .sort = SortOrder::Oldest}), oldest);
  EXPECT_EQ(uids({.query = "words"}), newest);  // equal rank: newest first
  EXPECT_EQ(uids({.query = "", .limit = 1, .sort = SortOrder::Newest}), (std::vector<std::string>{"0190-0"}));
}

// The index matches word prefixes, so "plugh" finds the row while "xyzzy" inside the same word
// does not. The empty result is returned as is and is not rescanned as a substring.
TEST_F(SearchVault, AFullTextMatchWithNoRowsDoesNotFallBack) {
  // A substring scan would find "xyzzy" inside the word; the index does not.
  fixture_.insert({.uid = "inside", .content = std::string("plughxyzzy")});
  EXPECT_TRUE(uids({.query = "xyzzy"}).empty());
  EXPECT_EQ(uids({.query = "plugh"}), (std::vector<std::string>{"inside"}));
}

// after is inclusive and before is exclusive, so equal bounds give nothing. The loop checks both
// the filter-only statement and the full-text statement.
TEST_F(SearchVault, DateWindowIsHalfOpenOnEveryStatement) {
  fixture_.insert({.uid = "at-100", .created_at = int64_t{100}, .content = std::string("note")});
  fixture_.insert({.uid = "at-200", .created_at = int64_t{200}, .content = std::string("note")});
  for (const std::string query : {"", "note"}) {
    EXPECT_EQ(uids({.query = query, .after = 100}), (std::vector<std::string>{"at-200", "at-100"})) << query;
    EXPECT_EQ(uids({.query = query, .after = 101}), (std::vector<std::string>{"at-200"})) << query;
    EXPECT_EQ(uids({.query = query, .before = 200}), (std::vector<std::string>{"at-100"})) << query;
    EXPECT_TRUE(uids({.query = query, .after = 100, .before = 100}).empty()) << query;
  }
}

// Both tags and user_tags are searched, with the query and the stored JSON folded alike. "tag:ai"
// matches inside "Email". Two tags must both match. before 200 excludes the row at 200, and vault
// keeps only the promoted row.
TEST_F(SearchVault, TagFiltersFoldUnicodeOnBothSidesAndMatchSubstrings) {
  fixture_.insert({.uid = "uber", .created_at = int64_t{300}, .user_tags = std::string(R"(["Über"])")});
  fixture_.insert({.uid = "email",
                   .created_at = int64_t{200},
                   .promoted = int64_t{1},
                   .tags = std::string(R"(["Email"])")});
  fixture_.insert({.uid = "sigma", .created_at = int64_t{100}, .user_tags = std::string(R"(["ΟΔΟΣ"])")});
  for (const std::string query : {"tag:über", "tag:Über", "tag:ÜBER", "tag:üb"})
    EXPECT_EQ(uids({.query = query}), (std::vector<std::string>{"uber"})) << query;
  EXPECT_EQ(uids({.query = "tag:ΟΔΟΣ"}), (std::vector<std::string>{"sigma"}));
  EXPECT_EQ(uids({.query = "tag:ai"}), (std::vector<std::string>{"email"}));
  EXPECT_TRUE(uids({.query = "tag:ai tag:über"}).empty());
  EXPECT_TRUE(uids({.query = "tag:ai", .vault = false, .before = 200}).empty());
  EXPECT_EQ(uids({.query = "", .vault = true}), (std::vector<std::string>{"email"}));
}

// Quotes and SQL fragments are bound as values. The table still holds its one row afterwards, and
// the fragment is matched as tag text, so it finds no tag.
TEST_F(SearchVault, UserTextNeverChangesTheStatement) {
  fixture_.insert(
      {.uid = "a", .user_tags = std::string(R"(["x"])"), .content = std::string("robert tables")});
  for (const std::string query : {"tag:x') OR 1=1 --", "robert'); DROP TABLE vandus; --", "\" OR \"\"=\""})
    EXPECT_NO_THROW(uids({.query = query})) << query;
  EXPECT_EQ(fixture_.count("vandus"), 1);
  EXPECT_TRUE(uids({.query = "tag:x') OR 1=1 --"}).empty());
}

// Built without the full-text index, so searches run the LIKE fallback.
class SearchVaultWithoutIndex : public SearchVault {
 protected:
  SearchVaultWithoutIndex() : SearchVault(FixtureSchema{.fts = false}) {}
};

// The lowered text is matched as one substring of the title, content or filename. "apart" holds
// both words but not side by side, so it is left out. Results come newest first even under the
// default sort, and the date window keeps only the row at 200.
TEST_F(SearchVaultWithoutIndex, TheLikeScanFindsSubstringsNewestFirst) {
  fixture_.insert(
      {.uid = "older", .created_at = int64_t{100}, .content = std::string("the café menu today")});
  fixture_.insert({.uid = "newer", .created_at = int64_t{300}, .title = std::string("CAFÉ MENU")});
  fixture_.insert({.uid = "file", .created_at = int64_t{200}, .filename = std::string("xcafé menu.pdf")});
  fixture_.insert({.uid = "apart", .created_at = int64_t{400}, .content = std::string("café and menu")});
  EXPECT_EQ(uids({.query = "café Menu"}), (std::vector<std::string>{"newer", "file", "older"}));
  EXPECT_EQ(uids({.query = "café Menu", .sort = SortOrder::Oldest}),
            (std::vector<std::string>{"older", "file", "newer"}));
  EXPECT_EQ(uids({.query = "café menu", .after = 150, .before = 300}), (std::vector<std::string>{"file"}));
}

// Equal dates are ordered by uid, descending for newest and ascending for oldest.
TEST_F(SearchVaultWithoutIndex, TheLikeScanBreaksTiesByUid) {
  for (const std::string uid : {"u-2", "u-3", "u-1"})
    fixture_.insert({.uid = uid, .created_at = int64_t{100}, .content = std::string("menu")});
  EXPECT_EQ(uids({.query = "menu"}), (std::vector<std::string>{"u-3", "u-2", "u-1"}));
  EXPECT_EQ(uids({.query = "menu", .sort = SortOrder::Oldest}),
            (std::vector<std::string>{"u-1", "u-2", "u-3"}));
}

// Replacing vandus with a one-column table makes the fallback statement fail. The error text names
// the database path and the missing column.
TEST_F(SearchVaultWithoutIndex, AFailingFallbackIsReported) {
  fixture_.exec("DROP TABLE vandus");
  fixture_.exec("CREATE TABLE vandus (uid TEXT)");
  auto db = open_vault_at(fixture_.db_path());
  ASSERT_TRUE(db.ok());
  auto items = search_items(*db, {.query = "menu"});
  ASSERT_FALSE(items.ok());
  EXPECT_NE(items.error().display().find(fixture_.db_path().string() + " has another schema: no column "),
            std::string::npos)
      << items.error().display();
}

}  // namespace
}  // namespace vandu
