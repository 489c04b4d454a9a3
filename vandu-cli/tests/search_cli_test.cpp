// `search` and `list` run as a user would: options, output modes, exact
// list lines, status codes.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <set>

#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::FixtureRow;
using testing::FixtureSchema;
using testing::VaultFixture;

// Wall-clock seconds since the epoch, used to give items a known age so list shows "1m" and "3d".
int64_t now_seconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// run_ is declared before vault_, so it is constructed first and vault_ can take run_.app_dir() in
// the initializer.
class SearchCli : public ::testing::Test {
 protected:
  SearchCli() : vault_(run_.app_dir()) {}

  // Runs the command, expects status 0 and splits standard output at each line feed. If the last
  // line lacks its line feed, start stops short of the size and the check fails: "a\nb" yields
  // ["a"] with start 2, not 3.
  std::vector<std::string> lines(const std::vector<std::string>& args) {
    const auto result = run_(args);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(result.out.substr(start, end - start));
    EXPECT_EQ(start, result.out.size()) << "output must end with a line feed";
    return out;
  }

  testing::VanduRun run_;
  VaultFixture vault_;
};

// Promoted items get a star, others two spaces. The uid is cut to eight characters and the age
// floored (90 seconds shows "1m"). The kind is padded, then comes the title or filename, then user
// tags before auto tags, each with "#". Of the auto tags "document" and "secret", only "document"
// shows.
TEST_F(SearchCli, HumanListLinesByteForByte) {
  const int64_t now = now_seconds();
  vault_.insert({.uid = "0190f3c2-aaaa-7000-8000-000000000001",
                 .created_at = now - 90,
                 .promoted = int64_t{1},
                 .title = std::string("Hello")});
  vault_.insert({.uid = "0190f3c3-bbbb-7000-8000-000000000002",
                 .created_at = now - 3 * 86400,
                 .kind = std::string("file"),
                 .filename = std::string("report.pdf"),
                 .tags = std::string(R"(["document","secret"])"),
                 .user_tags = std::string(R"(["work"])")});
  const std::vector<std::string> expected = {
      "\xE2\x98\x85 0190f3c2     1m  string  Hello",
      "  0190f3c3     3d  file    report.pdf  #work #document",
  };
  EXPECT_EQ(lines({"list"}), expected);
  // search with --sort newest prints the same lines as list.
  EXPECT_EQ(lines({"search", "--sort", "newest"}), expected);
  // --vault keeps only the promoted item, in search and list alike.
  EXPECT_EQ(lines({"search", "--vault"}), std::vector<std::string>{expected[0]});
  EXPECT_EQ(lines({"list", "--vault"}), std::vector<std::string>{expected[0]});
  // -q prints full uids only.
  EXPECT_EQ(lines({"-q", "list"}), (std::vector<std::string>{"0190f3c2-aaaa-7000-8000-000000000001",
                                                             "0190f3c3-bbbb-7000-8000-000000000002"}));
  // A search with no hits prints "(no matches)" in human mode.
  EXPECT_EQ(lines({"search", "nothing-like-this"}), std::vector<std::string>{"(no matches)"});
}

TEST_F(SearchCli, LimitAndOffsetPage) {
  for (int i = 0; i < 4; ++i)
    vault_.insert(
        {.uid = "item-" + std::to_string(i), .created_at = int64_t{1000 + i}, .content = std::string("x")});
  // --limit 0, in either spelling, prints one line: item-3, the newest by created_at.
  EXPECT_EQ(lines({"-q", "list", "--limit", "0"}), std::vector<std::string>{"item-3"});
  EXPECT_EQ(lines({"-q", "search", "--limit=0"}), std::vector<std::string>{"item-3"});
  // The offset skips item-3, then the limit of 2 takes the next two, newest first.
  EXPECT_EQ(lines({"-q", "list", "--limit", "2", "--offset", "1"}),
            (std::vector<std::string>{"item-2", "item-1"}));
  // Past the signed 64-bit range the offset skips everything rather than wrapping to "no offset".
  for (const std::string offset : {"9223372036854775807", "9223372036854775808", "18446744073709551615"}) {
    // Each offset is at or past 2^63-1, up to 2^64-1; list and search both print nothing.
    EXPECT_TRUE(lines({"-q", "list", "--offset", offset}).empty()) << offset;
    EXPECT_TRUE(lines({"-q", "search", "x", "--offset", offset}).empty()) << offset;
  }
  // A limit of 2^64-1 returns all four rows.
  EXPECT_EQ(lines({"-q", "list", "--limit", "18446744073709551615"}).size(), 4u);
  // Negative values and 2^64 are rejected with status 2 and no output.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "--limit", "-1"},
                                               {"list", "--limit=-1"},
                                               {"search", "--offset=-1"},
                                               {"list", "--offset", "18446744073709551616"}}) {
    const auto result = run_(args);
    EXPECT_EQ(result.status, 2) << args.back();
    EXPECT_TRUE(result.out.empty());
  }
}

// Four adds in quick succession can share one created_at second. The list must still put the last
// added first, and --sort oldest must give add order.
TEST_F(SearchCli, NewestFirstHoldsForItemsAddedInOneSecond) {
  std::vector<std::string> added;
  for (const std::string text : {"first", "second", "third", "fourth"}) {
    const auto result = run_({"-q", "add", text});
    ASSERT_EQ(result.status, 0) << result.err;
    // -q add prints the new uid on its first line.
    added.push_back(result.out.substr(0, result.out.find('\n')));
  }
  EXPECT_EQ(lines({"-q", "list", "--limit", "1"}), std::vector<std::string>{added.back()});
  EXPECT_EQ(lines({"-q", "list"}), (std::vector<std::string>{added.rbegin(), added.rend()}));
  EXPECT_EQ(lines({"-q", "search", "--sort", "oldest"}), added);
}

// "menu" finds the title "Menu" regardless of case. List and search items have their keys in
// alphabetical order ("attachments" first, "user_tags" last), unlike get's column order, and
// attachments are nested JSON.
TEST_F(SearchCli, JsonAndNdjsonForms) {
  vault_.insert({.uid = "u-json",
                 .created_at = int64_t{5},
                 .title = std::string("Menu"),
                 .attachments = std::string(R"([{"id":"a1","name":"n.txt","size":3}])")});
  const auto json = run_({"--json", "search", "menu"});
  ASSERT_EQ(json.status, 0) << json.err;
  const auto parsed = nlohmann::json::parse(json.out);
  EXPECT_EQ(parsed["count"], 1);
  EXPECT_EQ(parsed["items"][0]["uid"], "u-json");
  EXPECT_TRUE(json.out.starts_with("{\n  \"count\": 1,\n  \"items\": [\n    {\n      \"attachments\": ["));
  EXPECT_EQ(json.out.back(), '\n');

  const auto ndjson = run_({"--ndjson", "list"});
  ASSERT_EQ(ndjson.status, 0);
  EXPECT_EQ(ndjson.out,
            R"({"attachments":[{"id":"a1","name":"n.txt","size":3}],"byte_size":0,"created_at":5,)"
            R"("have_blob":false,"kind":"string","promoted":false,"source":"clipboard","tags":[],)"
            R"("title":"Menu","uid":"u-json","updated_at":1700000000,"user_tags":[]})"
            "\n");

  // With no hits, --ndjson prints nothing, while --json prints count 0 and an empty items array.
  const auto none = run_({"--ndjson", "search", "zzz"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(run_({"--json", "search", "zzz"}).out, "{\n  \"count\": 0,\n  \"items\": []\n}\n");
}

TEST_F(SearchCli, TagOptionsAndUnicodeTags) {
  vault_.insert({.uid = "work", .created_at = int64_t{300}, .user_tags = std::string(R"(["Work"])")});
  vault_.insert({.uid = "uber", .created_at = int64_t{200}, .tags = std::string(R"(["Über"])")});
  vault_.insert({.uid = "plain", .created_at = int64_t{100}, .content = std::string("work notes")});
  // "##Work" finds the user tag "Work": the leading "#" marks are dropped and case is ignored.
  EXPECT_EQ(lines({"-q", "search", "--tag", "##Work"}), std::vector<std::string>{"work"});
  // Two --tag options must both match, and no item carries both tags.
  EXPECT_EQ(lines({"-q", "search", "--tag", "work", "--tag", "#über"}), std::vector<std::string>{});
  // Case is folded for the non-ASCII tag too, so all three spellings find it.
  for (const std::string tag : {"über", "Über", "#ÜBER"})
    EXPECT_EQ(lines({"-q", "search", "--tag", tag}), std::vector<std::string>{"uber"}) << tag;
  // A lone "#" leaves the word "tag:", which is text: its colon dropped, it searches the prefix "tag".
  vault_.insert({.uid = "tagged", .created_at = int64_t{50}, .content = std::string("tagged earlier")});
  EXPECT_EQ(lines({"-q", "search", "--tag", "#"}), std::vector<std::string>{"tagged"});
  // A plain text search for "work" finds both the content match and the tagged item.
  EXPECT_EQ(lines({"-q", "search", "work"}), (std::vector<std::string>{"plain", "work"}));
}

TEST_F(SearchCli, DatesBoundTheWindow) {
  vault_.insert({.uid = "day2", .created_at = int64_t{86400}, .content = std::string("entry")});
  vault_.insert({.uid = "day3", .created_at = int64_t{2 * 86400}, .content = std::string("entry")});
  // Surrounding spaces are trimmed. "1970-01-02" is epoch 86400, and --after includes day2 at
  // exactly 86400.
  EXPECT_EQ(lines({"-q", "search", "--after", " 1970-01-02 "}), (std::vector<std::string>{"day3", "day2"}));
  // "1970-01-03" is 172800, and --before excludes day3 at exactly that second.
  EXPECT_EQ(lines({"-q", "search", "entry", "--before", "1970-01-03"}), std::vector<std::string>{"day2"});
  // Epoch seconds work too: 86401 drops day2. An empty --before sets no bound.
  EXPECT_EQ(lines({"-q", "search", "--after", "86401", "--before", ""}), std::vector<std::string>{"day3"});

  // 2024-02-30 is not a calendar date. The error must name it, with status 2 and no output.
  const auto bad = run_({"search", "--after", "2024-02-30", "--before", "nope"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("invalid date '2024-02-30' (use YYYY-MM-DD or epoch)"), std::string::npos)
      << bad.err;
  // 9223372036854775808 is 2^63, one past the signed 64-bit maximum, and is rejected rather than
  // wrapped.
  const auto huge = run_({"search", "--before", "9223372036854775808"});
  EXPECT_EQ(huge.status, 2);
  EXPECT_NE(huge.err.find("invalid date '9223372036854775808'"), std::string::npos) << huge.err;
}

// Text as items show it, pasted back as a query: code, host and port,
// paths, addresses, scripts written without spaces, emoji, right-to-left
// scripts and mixtures. The items are written by the desktop application's
// side (the fixture's own connection), as they are in a real vault.
struct PastedItem {
  const char* uid;
  const char* title;
  const char* content;
};
// Each entry's content and title are pasted back as queries below.
constexpr PastedItem kPastedItems[] = {
    {"p01", "script", "def main():\n    print(os.getcwd())\n    return foo(bar)"},
    {"p02", "hosts", "connect to localhost:8080 then db.internal:5432"},
    {"p03", "cpp", "key:value pairs; std::vector<int> v; a.b(c); x=1;"},
    {"p04", "paths", "/usr/local/bin/python3 and C:\\Users\\me\\notes.txt"},
    {"p05", "mail", "mail ops@example.com see https://example.org/a/b?x=1"},
    {"p06", "\u65C5\u884C", "\u6771\u4EAC\u30BF\u30EF\u30FC\u306B\u884C\u3063\u305F"},  // 東京タワーに行った
    {"p07", "zh", "\u6211\u4EEC\u5728\u5317\u4EAC\u5F00\u4F1A"},   // 我们在北京开会
    {"p08", "ko", "\uC11C\uC6B8\uC5D0\uC11C \uB9CC\uB098\uC694"},  // 서울에서 만나요
    {"p09", "emoji", "party time \U0001F389 and \U0001F44D\U0001F3FD thumbs"},
    {"p10", "th",
     "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A "
     "\u0E22\u0E34\u0E19\u0E14\u0E35\u0E15\u0E49\u0E2D\u0E19\u0E23\u0E31\u0E1A"},
    {"p11", "ar",
     "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"},  // مرحبا بالعالم
    {"p12", "mixed", "iPhone15\u30D7\u30ED \u4E88\u7D04 done"},
    {"p13", "plain", "foo bar spaced words"},
    {"p14", "he", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"},
    {"p15", "ru", "\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440!"},
    {"p16", "hi", "\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E"},
    {"p17", "km", "\u179F\u17BD\u179F\u17D2\u178F\u17B8\u1796\u17B7\u1797\u1796\u179B\u17C4\u1780"},
};

// Each item gets created_at one second after the previous one, starting at 1700000000.
class PastedQueries : public SearchCli {
 protected:
  PastedQueries() {
    int64_t at = 1700000000;
    for (const PastedItem& item : kPastedItems)
      vault_.insert({.uid = item.uid,
                     .created_at = at++,
                     .title = std::string(item.title),
                     .content = std::string(item.content)});
  }
  // Collects the result uids as a set, so order is ignored. "--" ends options, so a query starting
  // with "-" stays text. The limit of 100 exceeds the 17 items, so none is cut off.
  std::set<std::string> found(const std::string& query) {
    std::set<std::string> out;
    for (const std::string& uid : lines({"-q", "search", "--limit", "100", "--", query})) out.insert(uid);
    return out;
  }
};

// Punctuation acts as a word break: "foo(bar)" matches p01's call and p13's adjacent "foo bar".
// "localhost:5432" matches nothing because in p02 those parts are not adjacent. "x=1;" matches
// both p03 and the "x=1" in p05's link.
TEST_F(PastedQueries, FindTheItemsThatHoldThem) {
  const std::pair<std::string, std::set<std::string>> cases[] = {
      {"foo(bar)", {"p01", "p13"}},  // the same two words side by side
      {"print(os.getcwd())", {"p01"}},
      {"main():", {"p01"}},
      {"localhost:8080", {"p02"}},
      {"db.internal:5432", {"p02"}},
      {"localhost:5432", {}},
      {"key:value", {"p03"}},
      {"std::vector<int>", {"p03"}},
      {"a.b(c)", {"p03"}},
      {"x=1;", {"p03", "p05"}},
      {"/usr/local/bin/python3", {"p04"}},
      {"C:\\Users\\me\\notes.txt", {"p04"}},
      {"ops@example.com", {"p05"}},
      {"https://example.org/a/b?x=1", {"p05"}},
      {"\u30BF\u30EF\u30FC", {"p06"}},  // タワー, inside a run
      {"\u6771\u4EAC\u30BF\u30EF\u30FC", {"p06"}},
      {"\u884C", {"p06"}},         // one character: title and body
      {"\u4EAC", {"p06", "p07"}},  // 京 in 東京 and 北京
      {"\u5317\u4EAC", {"p07"}},
      {"\u5F00\u4F1A", {"p07"}},
      {"\uC11C\uC6B8", {"p08"}},
      {"\uB9CC\uB098\uC694", {"p08"}},
      {"\U0001F389", {"p09"}},
      {"\U0001F44D\U0001F3FD", {"p09"}},
      {"party \U0001F389", {"p09"}},
      {"\U0001F389 missing", {}},
      {"\u0E04\u0E23\u0E31\u0E1A", {"p10"}},  // ครับ
      {"\u0E15\u0E49\u0E2D\u0E19\u0E23\u0E31\u0E1A", {"p10"}},
      {"\u0E14\u0E35", {"p10"}},
      {"\u0645\u0631\u062D\u0628\u0627", {"p11"}},
      {"\u0628\u0627\u0644\u0639\u0627\u0644\u0645", {"p11"}},
      {"\u30D7\u30ED", {"p12"}},
      {"iPhone15\u30D7\u30ED", {"p12"}},
      {"\u4E88\u7D04 done", {"p12"}},
      {"\u05E9\u05DC\u05D5\u05DD", {"p14"}},
      {"\u041F\u0440\u0438\u0432\u0435\u0442,", {"p15"}},
      {"\u043C\u0438\u0440!", {"p15"}},
      {"\u0926\u0941\u0928\u093F\u092F\u093E", {"p16"}},
      {"\u1796\u17B7\u1797\u1796\u179B\u17C4\u1780", {"p17"}},  // a word inside a Khmer run
  };
  for (const auto& [query, expected] : cases) EXPECT_EQ(found(query), expected) << query;
}

// Each item's whole content and whole title, pasted back, must find that item.
TEST_F(PastedQueries, EveryItemIsFoundByItsWholeText) {
  for (const PastedItem& item : kPastedItems) {
    EXPECT_TRUE(found(item.content).contains(item.uid)) << item.content;
    EXPECT_TRUE(found(item.title).contains(item.uid)) << item.title;
  }
}

// Classes of text as items show it, each pasted back as a query, against
// word indexes declared with different tokenizers: whether a query word is
// searched in the word index or as a substring follows what the index's own
// tokenizer keeps of it, so every declaration finds the same items.
struct ClassCase {
  const char* content;
  const char* query;
};
// Each content holds its query verbatim. Case n becomes uid "c" followed by n.
constexpr ClassCase kClassCases[] = {
    // punctuation-joined text
    {"deref ptr->next here", "ptr->next"},
    {"call ns::inner::f now", "ns::inner::f"},
    {"maybe obj?.field later", "obj?.field"},
    {"index arr[0][j] value", "arr[0][j]"},
    {"@dataclass(frozen=True) above", "@dataclass(frozen=True)"},
    {"#include<vector> first", "#include<vector>"},
    {"export $HOME_DIR=1", "$HOME_DIR"},
    {"pipe a|b|c through", "a|b|c"},
    {"query key=value&x=y&z", "key=value&x=y"},
    {"written in C# and F#", "C#"},
    {"modern C++ code", "C++"},
    {"the .NET runtime", ".NET"},
    {"abbreviations e.g. this", "e.g."},
    {"total 1,000.50 due", "1,000.50"},
    {"meet at 10:30:15 sharp", "10:30:15"},
    {"ipv6 fe80::1ff:fe23:4567:890a link", "fe80::1ff:fe23:4567:890a"},
    {"bracketed [2001:db8::1]:8443 host", "[2001:db8::1]:8443"},
    {"mail first.last+tag@sub.example.org now", "first.last+tag@sub.example.org"},
    {"path C:\\Program Files\\App\\app.exe x", "C:\\Program"},
    {"share \\\\server\\share\\dir y", "\\\\server\\share\\dir"},
    {"edit ~/.bashrc then", "~/.bashrc"},
    {"run ./configure --prefix=/opt", "--prefix=/opt"},
    // symbols the word index drops
    {"brand Acme\u2122 product", "\u2122"},  // ™ joined to a word
    {"arrow a\u2192b flow", "a\u2192b"},     // a→b
    {"costs 20\u20AC today", "20\u20AC"},    // 20€
    {"sum \u2211x over", "\u2211x"},
    {"temp 21\u00B0C outside", "21\u00B0C"},
    {"\u00A9 2024 owner", "\u00A9"},
    // scripts written without spaces, a word inside the run
    {"\u0E9E\u0EB2\u0EAA\u0EB2\u0EA5\u0EB2\u0EA7", "\u0EA5\u0EB2\u0EA7"},                          // Lao
    {"\u1019\u103C\u1014\u103A\u1019\u102C\u1005\u102C", "\u1019\u102C\u1005\u102C"},              // Myanmar
    {"\u1797\u17B6\u179F\u17B6\u1781\u17D2\u1798\u17C2\u179A", "\u1781\u17D2\u1798\u17C2\u179A"},  // Khmer
    {"\u79C1\u306F\u65E5\u672C\u8A9E\u3092\u8A71\u3057\u307E\u3059", "\u65E5\u672C\u8A9E"},  // 日本語
    {"\u6211\u7231\u5317\u4EAC\u5929\u5B89\u95E8", "\u5929\u5B89\u95E8"},                    // 天安门
    // emoji sequences, in and around words
    {"family \U0001F468\u200D\U0001F469\u200D\U0001F467 photo", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
    {"flag\U0001F1EF\U0001F1F5trip", "\U0001F1EF\U0001F1F5"},
    {"press 1\uFE0F\u20E3 now", "1\uFE0F\u20E3"},
    {"wave\U0001F44B\U0001F3FFhello", "\U0001F44B\U0001F3FF"},
    {"love \u2764\uFE0F it", "\u2764\uFE0F"},
    // spaced scripts with marks and joiners
    {"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E",
     "\u0928\u092E\u0938\u094D\u0924\u0947"},
    {"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645 \u0628\u0631\u0648\u0645",
     "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"},
    {"Caf\u00E9 na\u00EFve \u00DCber", "na\u00EFve"},
};

class PastedClasses : public ::testing::TestWithParam<const char*> {
 protected:
  // fts = false stops the fixture from declaring its own word index, so the parameter's
  // declaration becomes vandus_fts.
  PastedClasses() : vault_(run_.app_dir(), FixtureSchema{.fts = false}) {
    vault_.exec(std::string("CREATE VIRTUAL TABLE vandus_fts USING fts5") + GetParam());
    int n = 0;
    for (const ClassCase& c : kClassCases) {
      const std::string uid = "c" + std::to_string(n++);
      add(uid, c.content);
    }
  }
  // The row and its word-index row (the fixture writes the trigram row).
  void add(const std::string& uid, const std::string& content) {
    vault_.insert({.uid = uid, .content = content});
    // The content is inlined into SQL text, so its single quotes are doubled first.
    vault_.exec("INSERT INTO vandus_fts (uid, body, tags) VALUES ('" + uid + "', '" + sql_quoted(content) +
                "', '')");
  }
  // Doubles each single quote, the SQL string-literal escape: it's becomes it''s.
  static std::string sql_quoted(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out;
  }
  testing::VanduRun run_;
  VaultFixture vault_;
};

// Every query must return its own uid under every tokenizer. The other items may also appear.
TEST_P(PastedClasses, EachQueryFindsTheItemThatHoldsIt) {
  int n = 0;
  for (const ClassCase& c : kClassCases) {
    const std::string uid = "c" + std::to_string(n++);
    const auto result = run_({"-q", "search", "--limit", "100", "--", c.query});
    EXPECT_EQ(result.status, 0) << c.query << ": " << result.err;
    // Prefixing the output with "\n" and matching "\n" plus uid plus "\n" keeps "c1" from matching
    // "c10".
    EXPECT_NE(("\n" + result.out).find("\n" + uid + "\n"), std::string::npos)
        << c.query << " -> " << result.out;
  }
}

// Four declarations of the same columns: the default tokenizer, porter over unicode61, unicode61
// with diacritics removed and "-" and "_" as token characters, and ascii.
INSTANTIATE_TEST_SUITE_P(
    Tokenizers, PastedClasses,
    ::testing::Values("(uid UNINDEXED, body, tags)",
                      "(uid UNINDEXED, body, tags, tokenize='porter unicode61')",
                      "(uid UNINDEXED, body, tags, tokenize = \"unicode61 remove_diacritics 2 "
                      "tokenchars '-_'\")",
                      "(uid UNINDEXED, body, tags, tokenize=ascii)"));

// An item added by vandu itself, with content and a tag, is found by a run inside the content, by
// an emoji, by the tag's ending, and by two words together. Each query gives exactly one line.
TEST_F(SearchCli, WhatVanduAddsIsFoundInsideRunsToo) {
  ASSERT_EQ(
      run_({"add", "\u6771\u4EAC\u30BF\u30EF\u30FC\u3078 \U0001F389", "--tag", "\u65C5\u884C\u8A18"}).status,
      0);
  for (const std::string query :
       {"\u30BF\u30EF\u30FC", "\U0001F389", "\u884C\u8A18", "\u30BF\u30EF\u30FC \U0001F389"})
    EXPECT_EQ(lines({"-q", "search", query}).size(), 1u) << query;
}

// With no trigram index (tri = false), a substring inside a run without spaces still finds the
// item.
TEST(SearchCliWithoutTrigramIndex, SubstringWordsFallBackToTheScan) {
  testing::VanduRun run;
  VaultFixture vault(run.app_dir(), {.tri = false});
  vault.insert({.uid = "n1", .content = std::string("\u6771\u4EAC\u30BF\u30EF\u30FC")});
  const auto result = run({"-q", "search", "\u30BF\u30EF\u30FC"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "n1\n");
}

// With no vault, list and even a search with an invalid --after date end with status 3 and print
// nothing. The missing database is reported before the arguments are checked.
TEST(SearchCliNoVault, MissingDatabaseIsStatusThreeBeforeArguments) {
  testing::VanduRun run;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list"}, {"search", "x", "--after", "garbage"}}) {
    const auto result = run(args);
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace vandu
