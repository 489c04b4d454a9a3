// Short ids: the shortest prefix, at least 8 characters, that picks one item,
// in every human listing and message, and always resolving when typed back.
#include <gtest/gtest.h>

#include "vandu_run.h"
#include "vault/short_ids.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VanduRun;
using testing::VaultFixture;

TEST(ShortestUniquePrefix, OnePastTheLongestSharedPrefix) {
  struct Case {
    const char* uid;
    const char* before;
    const char* after;
    const char* shown;
  };
  const Case cases[] = {
      {"0190f3c2-aaaa", "", "", "0190f3c2"},                            // alone: 8 characters
      {"0190f3c2-aaaa", "0190f3c1-ffff", "0190f3c3-0000", "0190f3c2"},  // differs within 8
      {"01a279cb-1c2d-7", "01a279cb-1c2c-7", "01a279cb-1c3a-7", "01a279cb-1c2d"},
      {"01a279cb-1c2d-7", "", "01A279CB-1C2D-8",
       "01a279cb-1c2d-7"},       // ASCII case folded, as prefixes resolve
      {"x1", "", "x1-2", "x1"},  // a prefix of its neighbour: the whole uid
      {"0190f3c2\xC3\xA9z", "0190f3c2\xC3\xA9y", "", "0190f3c2\xC3\xA9z"},  // whole characters only
      {"abcdefgh\xC3\xA9", "abcdefgh\xC3\xA8", "", "abcdefgh\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(shortest_unique_prefix(c.uid, c.before, c.after), c.shown) << c.uid;
}

// Version 7 uids of items made in one second share their first 13 characters.
class ShortIdCli : public ::testing::Test {
 protected:
  ShortIdCli() : vault_(run_.app_dir()) {
    for (const char* uid : kUids) vault_.insert({.uid = uid, .content = std::string("same second")});
  }
  static constexpr const char* kUids[] = {"01a279cb-1c2d-7a00-8000-000000000001",
                                          "01a279cb-1c2d-7b00-8000-000000000002",
                                          "01a279cb-1c2e-7000-8000-000000000003"};
  VanduRun run_;
  VaultFixture vault_;
};

TEST_F(ShortIdCli, ListingsShowPrefixesThatResolve) {
  const auto listed = run_({"list"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  for (const char* shown : {"  01a279cb-1c2d-7b  ", "  01a279cb-1c2d-7a  ", "  01a279cb-1c2e  "})
    EXPECT_NE(listed.out.find(shown), std::string::npos) << shown << "\n" << listed.out;
  for (const std::string shown : {"01a279cb-1c2d-7a", "01a279cb-1c2d-7b", "01a279cb-1c2e"}) {
    const auto got = run_({"get", shown});
    EXPECT_EQ(got.status, 0) << shown << ": " << got.err;
  }
  EXPECT_EQ(run_({"search", "same"}).out, listed.out);
}

TEST_F(ShortIdCli, MessagesShowTheSamePrefixes) {
  const auto tagged = run_({"tag", "01a279cb-1c2e", "+x"});
  EXPECT_EQ(tagged.out, "tag: 01a279cb-1c2e\n");
  const auto dry = run_({"--dry-run", "promote", kUids[0]});
  EXPECT_EQ(dry.err, "[dry-run] would promote 01a279cb-1c2d-7a\n");
}

TEST_F(ShortIdCli, AnAmbiguousPrefixGivesTheTrueCount) {
  for (int i = 0; i < 57; ++i) vault_.insert({.uid = "01a279cb-9" + std::to_string(100 + i)});
  const auto result = run_({"get", "01a279cb"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "error: '01a279cb' matches 60 vandus; use a longer id\n");
}

}  // namespace
}  // namespace vandu
