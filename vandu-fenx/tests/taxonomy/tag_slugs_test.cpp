/*
 * Tests slugify_tag against a table of inputs, and merge_unique, which joins text tags, the tags
 * of the first category with the given id, and the tags of each named label, keeping the first
 * occurrence of each exact string.
 */
#include "taxonomy/tag_slugs.h"

#include <gtest/gtest.h>

namespace {

TEST(SlugifyTag, Table) {
  struct Case {
    const char* text;
    const char* slug;
  } cases[] = {
      {"  Machine Learning/AI: Basics  ", "machine-learning-ai-basics"},
      {"R&D", "rd"},
      {"---", ""},
      {".net.", ".net"},
      {"Zürich", "zrich"},
      {"-leading", "leading"},
      {"a - / : b", "a-b"},
      {"a\tb", "a-b"},
      {"a&-b", "a-b"},
      {"a-&b", "a-b"},
      {"v1.2_beta-", "v1.2_beta"},
      {"trailing.-.-", "trailing"},
      {"!!!", ""},
      {"", ""},
      {"\xC2\xA0Work\xC2\xA0", "work"},
      {"new\nline", "newline"},
  };
  for (const auto& c : cases) EXPECT_EQ(fenx::slugify_tag(c.text), c.slug) << c.text;
}

// Two categories share the id "receipt", and the pii_present label has no tags, to exercise
// first-match lookup and empty additions.
fenx::Taxonomy small_taxonomy() {
  fenx::Taxonomy taxonomy;
  fenx::Category code;
  code.id = "code";
  code.vandu_tags = {"code"};
  fenx::Category receipt;
  receipt.id = "receipt";
  receipt.vandu_tags = {"receipt", "finance"};
  fenx::Category receipt_again;
  receipt_again.id = "receipt";
  receipt_again.vandu_tags = {"ignored"};
  taxonomy.categories = {code, receipt, receipt_again};
  fenx::Label pii;
  pii.id = "pii_present";
  fenx::Label personal;
  personal.id = "personal";
  personal.vandu_tags = {"private", "finance"};
  taxonomy.labels = {pii, personal};
  return taxonomy;
}

TEST(MergeUnique, TextTagsThenCategoryThenLabelsEachOnce) {
  auto taxonomy = small_taxonomy();
  // "code" from the category is already present and pii_present adds nothing, so the text tags
  // come through unchanged.
  EXPECT_EQ(fenx::merge_unique(taxonomy, {"code", "log"}, "code", {"pii_present"}),
            (std::vector<std::string>{"code", "log"}));
  // The first category with the id wins; unknown labels add nothing.
  EXPECT_EQ(fenx::merge_unique(taxonomy, {"log", "log"}, "receipt", {"nope", "personal"}),
            (std::vector<std::string>{"log", "receipt", "finance", "private"}));
  EXPECT_EQ(fenx::merge_unique(taxonomy, {}, "unsorted", {}), std::vector<std::string>{});
}

TEST(MergeUnique, ComparesExactlyWithoutSlugging) {
  auto taxonomy = small_taxonomy();
  // No case folding: "Code" and "code" both survive.
  EXPECT_EQ(fenx::merge_unique(taxonomy, {"Code"}, "code", {}), (std::vector<std::string>{"Code", "code"}));
}

}  // namespace
