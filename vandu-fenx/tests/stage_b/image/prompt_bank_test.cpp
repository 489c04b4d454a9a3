/*
 * Tests how build_prompt_bank flattens a taxonomy into one ordered prompt list: image-category
 * prompts, then tag prompts, then background prompts. Category rows, tag ranges and the background
 * range all index into that list. prompt_fingerprint hashes the list, and that hash ties a stored
 * prompt cache to it. The tests also pin the cache's JSON form: the writer's exact output, the
 * reader's strictness, and prompt_cache_fits, which decides whether a read record can serve a bank
 * of a given size.
 */
#include "stage_b/image/prompt_bank.h"

#include <gtest/gtest.h>

#include <limits>

#include "util/blake3_hash.h"

namespace fenx {
namespace {

// Sets only the id, modality and prompts; every other Category field keeps its default.
Category category(std::string id, Modality modality, std::vector<std::string> prompts) {
  Category c;
  c.id = std::move(id);
  c.modality = modality;
  c.clip_prompts = std::move(prompts);
  return c;
}

// This local taxonomy gives 3 category rows (photo 2, chart 1), 3 tag rows and 2 background rows,
// 8 in all.
Taxonomy colour_taxonomy() {
  Taxonomy t;
  t.categories = {category("photo", Modality::image, {"a photo", "a picture"}),
                  category("note", Modality::text, {"a note"}),  // not an image category
                  category("bare", Modality::image, {}),         // no prompts: no rows
                  category("chart", Modality::image, {"a chart"})};
  ImageTagBank tags;
  tags.threshold = 0.7f;
  tags.temperature = 5.0f;
  tags.background_prompts = {"anything", "something"};
  tags.tags = {{"dog", {"a dog", "a puppy"}}, {"silent", {}}, {"cat", {"a cat"}}};
  t.image_tags = tags;
  return t;
}

TEST(PromptBank, RowsComeInCategoryTagBackgroundOrder) {
  auto bank = build_prompt_bank(colour_taxonomy());
  ASSERT_TRUE(bank) << bank.error();
  // Only image categories with prompts give rows. "note" is skipped despite having a prompt, and
  // "bare" adds none.
  ASSERT_EQ(bank->category_rows.size(), 3u);
  EXPECT_EQ(bank->category_rows[0].category, "photo");
  EXPECT_EQ(bank->category_rows[1].prompt, "a picture");
  EXPECT_EQ(bank->category_rows[2].category, "chart");
  EXPECT_EQ(bank->prompts, (std::vector<std::string>{"a photo", "a picture", "a chart", "a dog", "a puppy",
                                                     "a cat", "anything", "something"}));
  ASSERT_EQ(bank->tag_ranges.size(), 3u);
  // A tag without prompts keeps its place with an empty range.
  EXPECT_EQ(bank->tag_ranges[0].tag, "dog");
  // Ranges are half-open [start, end): dog [3, 5), silent [5, 5), cat [5, 6), background [6, 8).
  EXPECT_EQ(bank->tag_ranges[0].rows.start, 3u);
  EXPECT_EQ(bank->tag_ranges[0].rows.end, 5u);
  EXPECT_EQ(bank->tag_ranges[1].tag, "silent");
  EXPECT_TRUE(bank->tag_ranges[1].rows.empty());
  EXPECT_EQ(bank->tag_ranges[1].rows.start, 5u);
  EXPECT_EQ(bank->tag_ranges[2].rows.start, 5u);
  EXPECT_EQ(bank->tag_ranges[2].rows.end, 6u);
  EXPECT_EQ(bank->background_range.start, 6u);
  EXPECT_EQ(bank->background_range.end, 8u);
  EXPECT_EQ(bank->threshold, 0.7f);
  EXPECT_EQ(bank->temperature, 5.0f);
}

TEST(PromptBank, WithoutATagBankOnlyCategoryRowsAndTheDefaults) {
  Taxonomy t = colour_taxonomy();
  t.image_tags.reset();
  auto bank = build_prompt_bank(t);
  ASSERT_TRUE(bank) << bank.error();
  EXPECT_EQ(bank->prompts.size(), 3u);
  EXPECT_TRUE(bank->tag_ranges.empty());
  EXPECT_EQ(bank->background_range.start, 3u);
  EXPECT_EQ(bank->background_range.end, 3u);
  // With no tag bank, the bank takes a threshold of 0.6 and a temperature of 10, and the
  // background range is the empty [3, 3).
  EXPECT_EQ(bank->threshold, 0.6f);
  EXPECT_EQ(bank->temperature, 10.0f);
}

TEST(PromptBank, TemperatureHasAFloor) {
  const std::vector<std::pair<float, float>> cases = {
      {0.0f, 0.001f}, {-3.0f, 0.001f}, {0.0005f, 0.001f}, {0.5f, 0.5f}};
  for (const auto& [given, used] : cases) {
    Taxonomy t = colour_taxonomy();
    t.image_tags->temperature = given;
    auto bank = build_prompt_bank(t);
    ASSERT_TRUE(bank) << bank.error();
    EXPECT_EQ(bank->temperature, used) << given;
  }
}

TEST(PromptBank, NoClipPromptsIsAnErrorEvenWithImageTags) {
  Taxonomy t = colour_taxonomy();
  // Tag prompts are still present here but do not count: at least one image category needs clip
  // prompts.
  t.categories = {category("note", Modality::text, {"a note"}), category("bare", Modality::image, {})};
  auto bank = build_prompt_bank(t);
  ASSERT_FALSE(bank);
  EXPECT_EQ(bank.error(), "taxonomy has no clip_prompts");
}

TEST(PromptBank, BuiltInTaxonomyHasSixtyRows) {
  auto bank = build_prompt_bank(builtin_taxonomy());
  ASSERT_TRUE(bank) << bank.error();
  EXPECT_EQ(bank->category_rows.size(), 23u);
  // 23 category rows, 33 tag rows and 4 background rows make 60. A baked asset must carry exactly
  // this many rows to fit.
  EXPECT_EQ(bank->background_range.start - bank->category_rows.size(), 33u);
  EXPECT_EQ(bank->background_range.end - bank->background_range.start, 4u);
  EXPECT_EQ(bank->prompts.size(), 60u);
}

TEST(PromptFingerprint, HashesTheRowsJoinedByLineFeeds) {
  // Hashes with BLAKE3 over the prompts joined by "\n", with no trailing line feed. The result is
  // 64 hex characters.
  EXPECT_EQ(prompt_fingerprint({"a photo", "a cat"}), blake3_hex("a photo\na cat"));
  EXPECT_EQ(prompt_fingerprint({"only"}), blake3_hex("only"));
  // Order and every character count.
  EXPECT_NE(prompt_fingerprint({"a cat", "a photo"}), prompt_fingerprint({"a photo", "a cat"}));
  EXPECT_NE(prompt_fingerprint({"a photo", "a cat."}), prompt_fingerprint({"a photo", "a cat"}));
  EXPECT_EQ(prompt_fingerprint({"x"}).size(), 64u);
}

TEST(PromptCacheJson, WritesCompactKeysInOrderWithShortestFloats) {
  PromptCache cache{"ab12", "mobileclip2-s2@fp16-vision", 2, {0.85f, -1.0f, 0.1f, 3e-8f}};
  // Keys come in a fixed order with no spaces. Floats use their shortest round-trip form, whole
  // numbers keep ".0", and tiny values use an exponent. Reading the output back restores every
  // float exactly.
  EXPECT_EQ(write_prompt_cache(cache),
            R"({"fingerprint":"ab12","model":"mobileclip2-s2@fp16-vision","dim":2,)"
            R"("embeds":[0.85,-1.0,0.1,3e-8]})");
  auto back = read_prompt_cache(write_prompt_cache(cache));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fingerprint, cache.fingerprint);
  EXPECT_EQ(back->model, cache.model);
  EXPECT_EQ(back->dim, cache.dim);
  EXPECT_EQ(back->embeds, cache.embeds);
}

TEST(PromptCacheJson, NonFiniteValuesAreWrittenAsNullAndMakeTheRecordUnreadable) {
  PromptCache cache{"f", "m", 1, {0.5f, std::numeric_limits<float>::quiet_NaN()}};
  const std::string json = write_prompt_cache(cache);
  // NaN is written as null, which the reader refuses, so a record with a non-finite value can
  // never be loaded.
  EXPECT_EQ(json, R"({"fingerprint":"f","model":"m","dim":1,"embeds":[0.5,null]})");
  EXPECT_FALSE(read_prompt_cache(json));
}

TEST(PromptCacheJson, OnlyTheFourKeysWithTheirTypesRead) {
  // Refused: a missing key, a dim that is negative, fractional or a string, a wrongly typed value,
  // trailing text, a duplicate key, an unclosed object, a top-level array, and empty input.
  const std::vector<std::string> unreadable = {
      R"({"fingerprint":"f","model":"m","dim":1})",
      R"({"model":"m","dim":1,"embeds":[1]})",
      R"({"fingerprint":"f","model":"m","dim":-1,"embeds":[1]})",
      R"({"fingerprint":"f","model":"m","dim":1.5,"embeds":[1]})",
      R"({"fingerprint":"f","model":"m","dim":"1","embeds":[1]})",
      R"({"fingerprint":7,"model":"m","dim":1,"embeds":[1]})",
      R"({"fingerprint":"f","model":null,"dim":1,"embeds":[1]})",
      R"({"fingerprint":"f","model":"m","dim":1,"embeds":["1"]})",
      R"({"fingerprint":"f","model":"m","dim":1,"embeds":null})",
      R"({"fingerprint":"f","model":"m","dim":1,"embeds":[1]} x)",
      R"({"fingerprint":"f","fingerprint":"g","model":"m","dim":1,"embeds":[1]})",
      R"({"fingerprint":"f","model":"m","dim":1,"embeds":[1])",
      R"(["f","m",1,[1]])",
      "",
  };
  for (const std::string& json : unreadable) EXPECT_FALSE(read_prompt_cache(json)) << json;
  // Whitespace around the object is accepted.
  auto spaced = read_prompt_cache(" {\"fingerprint\":\"f\",\"model\":\"m\",\"dim\":1,\"embeds\":[1]} \n");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->embeds, std::vector<float>{1.0f});
}

TEST(PromptCacheFits, NeedsTheSameRowsModelAndAWholeRowForEveryPrompt) {
  const PromptCache good{"fp", "model", 2, {1, 0, 0, 1, 1, 0}};
  EXPECT_TRUE(prompt_cache_fits(good, "fp", "model", 3));
  // Rows beyond the bank's are never read, so they do not spoil the record.
  EXPECT_TRUE(prompt_cache_fits({"fp", "model", 2, {1, 0, 0, 1, 1, 0, 0, 1}}, "fp", "model", 3));
  struct Case {
    const char* what;
    PromptCache cache;
    size_t rows;
  };
  const std::vector<Case> misfits = {
      {"other rows", {"other", "model", 2, {1, 0, 0, 1, 1, 0}}, 3},
      {"other model", {"fp", "clip-vit-base-patch32@int8", 2, {1, 0, 0, 1, 1, 0}}, 3},
      {"no dim", {"fp", "model", 0, {}}, 0},
      {"ragged", {"fp", "model", 4, {1, 0, 0, 1, 1, 0}}, 1},
      {"fewer rows", {"fp", "model", 2, {1, 0, 0, 1}}, 3},
  };
  for (const Case& c : misfits) EXPECT_FALSE(prompt_cache_fits(c.cache, "fp", "model", c.rows)) << c.what;
}

}  // namespace
}  // namespace fenx
