/*
 * Drives the labeler against a scripted model that records every split check, priming, image
 * encode and generation, so each test can assert what reached the model. For text, the labeler
 * first checks whether the system-prompt prefix tokenizes cleanly apart from the item. Only then
 * does it prime that prefix once and reuse it. An unclean split generates from the whole prompt
 * and is checked again on the next item. Images need the vision tower before anything runs, and
 * errors from the split check, priming and generation come back unchanged. The last test repeats
 * the flow on model files loaded from disk.
 */
#include "stage_b/labeler/labeler.h"

#include <gtest/gtest.h>

#include "qwen_test_models.h"
#include "scripted_labeler_model.h"
#include "stage_b/labeler/labeler_prompts.h"
#include "temp_dir.h"

namespace {

using fenx::testing::scripted_labeler;
using fenx::testing::ScriptedCalls;

constexpr const char* kGoodReply = R"({"title": "Cloud bill", "tags": ["aws", "billing"]})";

// The chat prompt up to where the user's item begins, which is the text the labeler primes and the
// start of what build_chat_prompt produces.
std::string prefix_of(const std::string& system_prompt) {
  return "<|im_start|>system\n" + system_prompt + "<|im_end|>\n<|im_start|>user\n";
}

fenx::DecodedImage small_image() {
  fenx::DecodedImage image;
  image.width = 2;
  image.height = 2;
  // Twelve bytes, three for each of the 2 x 2 pixels.
  image.pixels.assign(12, 200);
  return image;
}

TEST(Labeler, PrimesTheTextPromptOnceAndReusesIt) {
  auto calls = std::make_shared<ScriptedCalls>();
  // The second reply holds no JSON object, so the second item yields an ok result that carries no
  // label.
  calls->replies = {kGoodReply, "no json here"};
  auto labeler = scripted_labeler(calls);

  auto first = labeler->label_text("AWS invoice for March");
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(first.value());
  EXPECT_EQ(first.value()->title, "Cloud bill");
  EXPECT_TRUE(labeler->text_primed());

  auto second = labeler->label_text("another item");
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_FALSE(second.value()) << "a reply without an object is no label";

  const std::string prefix = prefix_of(fenx::text_system_prompt());
  ASSERT_EQ(calls->primed, std::vector<std::string>{prefix});
  // Only the first item goes through the split check; once the prefix is primed the labeler skips
  // it.
  EXPECT_EQ(calls->split_samples, std::vector<std::string>{"AWS invoice for March"});
  ASSERT_EQ(calls->generations.size(), 2u);
  for (const auto& g : calls->generations) {
    EXPECT_EQ(g.prefix_text, prefix);
    EXPECT_EQ(g.max_new_tokens, fenx::kTextReplyTokens);
    EXPECT_FALSE(g.image_tokens);
  }
  // The full prompt is still built and sent each time; the recorded prefix_text shows which
  // leading part of it was primed.
  EXPECT_EQ(calls->generations[1].prompt,
            fenx::build_chat_prompt(fenx::text_system_prompt(), "another item", 0));
  EXPECT_FALSE(labeler->image_primed());
}

TEST(Labeler, UncleanSplitGeneratesWithoutPrefixAndRetriesNextTime) {
  auto calls = std::make_shared<ScriptedCalls>();
  calls->splits_cleanly = false;
  auto labeler = scripted_labeler(calls);
  ASSERT_TRUE(labeler->label_text("one").ok());
  ASSERT_TRUE(labeler->label_text("two").ok());
  EXPECT_FALSE(labeler->text_primed());
  EXPECT_TRUE(calls->primed.empty());
  EXPECT_EQ(calls->split_samples, (std::vector<std::string>{"one", "two"}));
  ASSERT_EQ(calls->generations.size(), 2u);
  // Nothing was primed, so no prefix accompanies the generation.
  EXPECT_FALSE(calls->generations[0].prefix_text);
}

TEST(Labeler, BlankTextRunsNothingButRawRunsIt) {
  auto calls = std::make_shared<ScriptedCalls>();
  auto labeler = scripted_labeler(calls);
  // Whitespace-only text counts as no item: label_text returns ok with no label and never calls
  // the model, while label_text_raw below sends the same text as is.
  auto label = labeler->label_text(" \n\t\n ");
  ASSERT_TRUE(label.ok());
  EXPECT_FALSE(label.value());
  EXPECT_TRUE(calls->split_samples.empty());
  EXPECT_TRUE(calls->generations.empty());

  calls->replies = {"raw words"};
  auto raw = labeler->label_text_raw(" \n\t\n ");
  ASSERT_TRUE(raw.ok()) << raw.error();
  EXPECT_EQ(raw->text, "raw words");
  ASSERT_EQ(calls->generations.size(), 1u);
  EXPECT_EQ(calls->generations[0].max_new_tokens, fenx::kTextReplyTokens);
  EXPECT_EQ(calls->generations[0].prompt, fenx::build_chat_prompt(fenx::text_system_prompt(), " \n\t\n ", 0));
}

TEST(Labeler, CutsTheTextToItsFirstTwoThousandCharacters) {
  // 1,999 two-byte characters, then one four-byte character at position
  // 2,000, then 500 more: a cut by bytes would split a character.
  std::string text;
  for (int i = 0; i < 1999; ++i) text += "\xc3\xa9";
  text += "\xf0\x9f\x98\x80";
  // kept is the first 2,000 characters: 1,999 x 2 + 4 = 4,002 bytes, ending on a whole character.
  const std::string kept = text;
  text += std::string(500, 'x');

  for (bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw" : "parsed");
    auto calls = std::make_shared<ScriptedCalls>();
    auto labeler = scripted_labeler(calls);
    if (raw) {
      ASSERT_TRUE(labeler->label_text_raw(text).ok());
    } else {
      ASSERT_TRUE(labeler->label_text(text).ok());
    }
    ASSERT_EQ(calls->generations.size(), 1u);
    // Both paths send the same cut text to the split check and into the prompt.
    EXPECT_EQ(calls->split_samples, std::vector<std::string>{kept});
    EXPECT_EQ(calls->generations[0].prompt, fenx::build_chat_prompt(fenx::text_system_prompt(), kept, 0));
  }
}

TEST(Labeler, ImageNeedsTheVisionTowerBeforeAnyPriming) {
  auto calls = std::make_shared<ScriptedCalls>();
  calls->vision = false;
  auto labeler = scripted_labeler(calls);
  auto label = labeler->label_image(small_image());
  ASSERT_FALSE(label.ok());
  // The vision check comes before the split check and the encode, so neither of them is recorded.
  EXPECT_EQ(label.error(), "vision tower not loaded");
  EXPECT_TRUE(calls->split_prefixes.empty());
  EXPECT_TRUE(calls->encode_budgets.empty());
}

TEST(Labeler, ImagePromptCarriesTheImageTokens) {
  auto calls = std::make_shared<ScriptedCalls>();
  calls->image_tokens = 6;
  calls->replies = {R"(Here: {"title": "A mountain lake", "tags": ["Mountains", "photo", "lake"]})"};
  auto labeler = scripted_labeler(calls);
  auto label = labeler->label_image(small_image());
  ASSERT_TRUE(label.ok()) << label.error();
  ASSERT_TRUE(label.value());
  EXPECT_EQ(label.value()->title, "A mountain lake");
  // Tags come back lower-cased, and the words ahead of the JSON object are skipped.
  EXPECT_EQ(label.value()->tags, (std::vector<std::string>{"mountains", "photo", "lake"}));

  EXPECT_EQ(calls->split_samples, std::vector<std::string>{"Label this image."});
  EXPECT_EQ(calls->primed, std::vector<std::string>{prefix_of(fenx::image_system_prompt())});
  EXPECT_EQ(calls->encode_budgets, std::vector<uint32_t>{200'704});
  ASSERT_EQ(calls->generations.size(), 1u);
  const auto& g = calls->generations[0];
  // Six image tokens put six placeholders into the prompt, and the same count goes along with the
  // generation.
  EXPECT_EQ(g.prompt, fenx::build_chat_prompt(fenx::image_system_prompt(), "Label this image.", 6));
  EXPECT_EQ(g.max_new_tokens, fenx::kImageReplyTokens);
  EXPECT_EQ(g.image_tokens, 6u);
  EXPECT_TRUE(labeler->image_primed());
  EXPECT_FALSE(labeler->text_primed());
}

TEST(Labeler, FailuresComeBackUnchangedAndKeepWhatWasPrimed) {
  struct Case {
    const char* name;
    void (*script)(ScriptedCalls&);
    const char* error;
    // Whether that kind's prefix counts as primed afterwards: a failed split or priming leaves it
    // unprimed, while a failed generation keeps the prefix that was primed before it.
    bool primed_after;
  } cases[] = {
      {"split fails", [](ScriptedCalls& c) { c.split_error = "tokenizer broke"; }, "tokenizer broke", false},
      {"priming fails", [](ScriptedCalls& c) { c.prime_error = "decoder run failed"; }, "decoder run failed",
       false},
      {"generation fails", [](ScriptedCalls& c) { c.generate_error = "unexpected logits shape [1, 7]"; },
       "unexpected logits shape [1, 7]", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool image : {false, true}) {
      auto calls = std::make_shared<ScriptedCalls>();
      c.script(*calls);
      auto labeler = scripted_labeler(calls);
      // Every failure is tried on the text path and the image path alike; the image path also
      // primes its own prefix.
      auto label = image ? labeler->label_image(small_image()) : labeler->label_text("some text");
      ASSERT_FALSE(label.ok());
      EXPECT_EQ(label.error(), c.error);
      EXPECT_EQ(image ? labeler->image_primed() : labeler->text_primed(), c.primed_after);
    }
  }
}

// On the stand-in model, which answers every chat prompt with one reply.
TEST(LabelerOnModel, PrimesOnceAndCountsOnlyTheItemAfterThePrefix) {
  testsupport::TempDir dir;
  ASSERT_TRUE(fenx::testing::make_qwen_test_models(dir.path(), {"--reply", kGoodReply}));
  // false loads no vision tower, so label_image below fails with its vision error.
  auto labeler = fenx::load_labeler(dir.path(), false);
  ASSERT_TRUE(labeler.ok()) << labeler.error();
  fenx::QwenLabeler& l = *labeler.value();
  EXPECT_EQ(l.model_id(), "qwen3.5-0.8b@q4f16");

  auto image = l.label_image(small_image());
  ASSERT_FALSE(image.ok());
  EXPECT_EQ(image.error(), "vision tower not loaded");
  EXPECT_FALSE(l.image_primed());

  auto label = l.label_text("AWS invoice");
  ASSERT_TRUE(label.ok()) << label.error();
  ASSERT_TRUE(label.value());
  EXPECT_EQ(label.value()->tags, (std::vector<std::string>{"aws", "billing"}));
  EXPECT_TRUE(l.text_primed());

  // One token per byte: the item, then 19 tokens of chat markers.
  for (const std::string item : {"abc", "a longer item"}) {
    // These runs come after label_text primed the prefix, so prompt_tokens counts only what
    // follows it: for example, "abc" gives 3 + 19 = 22.
    auto raw = l.label_text_raw(item);
    ASSERT_TRUE(raw.ok()) << raw.error();
    EXPECT_EQ(raw->prompt_tokens, item.size() + 19);
    EXPECT_EQ(raw->text, kGoodReply);
  }
}

}  // namespace
