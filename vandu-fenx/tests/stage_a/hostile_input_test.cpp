// Stage A on inputs built to make a backtracking engine or a recursive
// reader work hard. Each case must simply finish (speed is measured by the
// benchmark, not here) and give a well-formed answer.
#include <gtest/gtest.h>

#include <string>

#include "stage_a/rule_hits.h"
#include "stage_a/secrets.h"
#include "stage_a/text_tags.h"

namespace {

constexpr size_t kTenMegabytes = 10 * 1000 * 1000;

void expect_spans_inside(const std::string& text) {
  for (const auto& m : fenx::detect_secrets(text)) {
    EXPECT_LT(m.start, m.end);
    EXPECT_LE(m.end, text.size());
  }
}

TEST(HostileInput, TenMegabyteLinesOfOneCharacterFinish) {
  for (char c : {'a', '1', ' ', '-', '{', 'A'}) {
    const std::string text(kTenMegabytes, c);
    SCOPED_TRACE(std::string("repeated ") + c);
    expect_spans_inside(text);
    auto tags = fenx::text_tags(text);
    EXPECT_LE(tags.size(), 40u);
    EXPECT_LE(fenx::rule_hits(text, 1.0f).size(), 8u);
  }
}

TEST(HostileInput, RepeatedKeyWordsAndPrefixesFinish) {
  const char* units[] = {"select ", "password=", "eyJabcdefgh.", "-----BEGIN PRIVATE KEY-----\n",
                         "1 ",      "a@",        "track ",       "[",
                         "+1 ",     "\\\\x"};
  for (const char* unit : units) {
    std::string text;
    while (text.size() < 2 * 1000 * 1000) text += unit;
    SCOPED_TRACE(unit);
    expect_spans_inside(text);
    EXPECT_LE(fenx::rule_hits(text, 1.0f).size(), 8u);
    EXPECT_LE(fenx::text_tags(text).size(), 40u);
  }
}

}  // namespace
