/*
 * Tests the built-in gloss table, tag_vocabulary and compute_gloss_hash. tag_vocabulary gathers
 * tags from categories, labels and image tags, adds a fixed set of value kinds and code languages,
 * drops empty strings and duplicates, and sorts by bytes. compute_gloss_hash is the BLAKE3 hex of
 * each vocabulary tag followed by its gloss, with no separators. user_taxonomy parses JSON the way
 * a user file is read.
 */
#include "tags/tag_vocabulary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tags/tag_glosses.h"
#include "util/blake3_hash.h"

namespace fenx {
namespace {

// A taxonomy read from JSON, the way users write one.
Taxonomy user_taxonomy(std::string_view json) {
  // A parse failure is recorded, and an empty Taxonomy is returned so the test can continue.
  Result<Taxonomy> parsed = parse_taxonomy(json);
  EXPECT_TRUE(parsed.ok()) << parsed.error();
  return parsed.ok() ? *parsed : Taxonomy{};
}

TEST(TagGlosses, KeysAreDistinctAndExactlyTheBuiltInVocabulary) {
  std::set<std::string> keys;
  // Checks that each key appears once and has a non-empty gloss. The std::set collects the keys in
  // byte order, so the comparison below also proves that the vocabulary is sorted.
  for (const TagGloss& row : TAG_GLOSSES) {
    EXPECT_TRUE(keys.insert(std::string(row.tag)).second) << "repeated key " << row.tag;
    EXPECT_FALSE(row.gloss.empty()) << row.tag;
  }
  const std::vector<std::string> vocabulary = tag_vocabulary(builtin_taxonomy());
  EXPECT_EQ(vocabulary, std::vector<std::string>(keys.begin(), keys.end()));
}

TEST(TagGlosses, LookupIsByExactBytes) {
  struct Case {
    const char* tag;
    std::optional<std::string_view> gloss;
  };
  // The match is exact: case changes, trailing spaces, the empty string and tags outside the table
  // all yield nullopt.
  const Case cases[] = {
      {"cpp", "C++ programming-language code"},
      {"id-document", "an ID card, passport, or driver's license"},
      {"geo", "geographic coordinates (latitude and longitude)"},
      {"secret", "a password, API key, token, or other credential"},
      {"CPP", std::nullopt},
      {"cpp ", std::nullopt},
      {"", std::nullopt},
      {"dev", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(gloss_for(c.tag), c.gloss) << c.tag;
}

TEST(TagVocabulary, BuiltInTaxonomyGivesTheSeventyTwoTagsInByteOrder) {
  const std::vector<std::string> vocabulary = tag_vocabulary(builtin_taxonomy());
  // The first five and last three entries pin the byte order at both ends.
  ASSERT_EQ(vocabulary.size(), 72u);
  EXPECT_EQ(std::vector<std::string>(vocabulary.begin(), vocabulary.begin() + 5),
            (std::vector<std::string>{"address", "animal", "archive", "art", "book"}));
  EXPECT_EQ(std::vector<std::string>(vocabulary.end() - 3, vocabulary.end()),
            (std::vector<std::string>{"whiteboard", "xml", "yaml"}));
}

TEST(TagVocabulary, UserTaxonomyAddsDropsAndDeduplicates) {
  // "url" is both a vault tag and a value kind; "" is skipped; "Zebra" sorts
  // before every lower-case tag; "note" and "todo" only exist in the
  // built-in taxonomy and are gone here.
  const Taxonomy taxonomy = user_taxonomy(R"({
    "version": "x",
    "categories": [
      {"id": "a", "modality": "text", "threshold": 0.5, "vandu_tags": ["url", "", "Zebra", "url"]},
      {"id": "b", "modality": "text", "threshold": 0.5, "vandu_tags": ["shell", "roofing"]}
    ],
    "labels": [{"id": "l", "vandu_tags": ["roofing", "label-tag"]}],
    "image_tags": {"threshold": 0.6, "background_prompts": [], "tags": [{"id": "kite", "prompts": []}]}
  })");
  const std::vector<std::string> vocabulary = tag_vocabulary(taxonomy);
  // These 41 tags are the 37 that are always present plus Zebra, kite (an image tag id), label-tag
  // (from a label) and roofing.
  const std::vector<std::string> expected = {
      "Zebra",       "code",     "color",      "cpp",   "credit-card", "crypto",     "csv",
      "date",        "email",    "geo",        "go",    "iban",        "ini",        "ip",
      "isbn",        "java",     "javascript", "json",  "jwt",         "kite",       "label-tag",
      "mac-address", "markdown", "otp",        "path",  "phone",       "powershell", "python",
      "roofing",     "rust",     "secret",     "shell", "sql",         "toml",       "tracking",
      "url",         "uuid",     "version",    "vin",   "xml",         "yaml"};
  EXPECT_EQ(vocabulary, expected);
}

TEST(TagVocabulary, ValueKindsAndCodeLanguagesAreAlwaysPresent) {
  const std::vector<std::string> vocabulary =
      tag_vocabulary(user_taxonomy(R"({"version": "x", "categories": []})"));
  // An empty taxonomy still yields the fixed set of 37.
  EXPECT_EQ(vocabulary.size(), 37u);
  for (const char* tag : {"url", "jwt", "mac-address", "python", "cpp", "powershell"}) {
    EXPECT_NE(std::find(vocabulary.begin(), vocabulary.end(), tag), vocabulary.end()) << tag;
  }
}

// The hash rebuilt from its definition: every tag then its gloss (or the tag
// alone), nothing in between.
std::string expected_hash(const std::vector<std::string>& vocabulary) {
  // Feeds each tag and then its gloss, if any, with nothing between them, in vocabulary order.
  std::string fed;
  for (const std::string& tag : vocabulary) {
    fed += tag;
    if (auto gloss = gloss_for(tag)) fed += *gloss;
  }
  return blake3_hex(fed);
}

TEST(GlossHash, CoversTagsAndGlossesWithoutSeparators) {
  const Taxonomy builtin = builtin_taxonomy();
  const std::string hash = compute_gloss_hash(builtin);
  // 64 lower-case hex characters, a 32-byte digest.
  EXPECT_EQ(hash.size(), 64u);
  EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(hash, expected_hash(tag_vocabulary(builtin)));
  // Two separately built taxonomies give the same hash, so the result depends only on content.
  EXPECT_EQ(hash, compute_gloss_hash(builtin_taxonomy()));

  // A tag without a gloss contributes its own bytes only.
  const Taxonomy user = user_taxonomy(
      R"({"version": "x", "categories": [{"id": "a", "modality": "text", "threshold": 0.5, "vandu_tags": ["Zebra", "note"]}]})");
  const std::vector<std::string> vocabulary = tag_vocabulary(user);
  // Zebra sorts first and has no gloss; every later tag in this vocabulary has one, so
  // dereferencing is sound.
  std::string fed = "Zebra";
  for (size_t i = 1; i < vocabulary.size(); ++i)
    fed += vocabulary[i] + std::string(*gloss_for(vocabulary[i]));
  EXPECT_EQ(compute_gloss_hash(user), blake3_hex(fed));
  EXPECT_NE(compute_gloss_hash(user), hash);
}

}  // namespace
}  // namespace fenx
