// The vision-language decoder on stand-in networks (make_qwen_models.py):
// loading, tokenizing, priming in chunks, the cache, greedy generation and
// its errors, and the chat prompt.
#include "stage_b/labeler/qwen35.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "../../models/scoped_env.h"
#include "models/onnx_runtime.h"
#include "models/registry.h"
#include "models/speed.h"
#include "platform/process.h"
#include "qwen_test_models.h"
#include "stage_b/labeler/qwen_image_rows.h"
#include "temp_dir.h"
#include "util/float16.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;

// Byte tokens in these test models use the byte's value as their id, so a line feed is 10.
constexpr uint32_t kLineFeed = 10;

// A float16 cache tensor's values as their bit patterns.
std::vector<uint16_t> halves_of(const CacheTensor& tensor) {
  EXPECT_EQ(tensor.element, TensorElement::f16) << tensor.past_name;
  // Rounds down to whole halves; the copy is skipped when empty, since memcpy must not get a null
  // pointer even for zero bytes.
  std::vector<uint16_t> halves(tensor.bytes.size() / sizeof(uint16_t));
  if (!halves.empty()) std::memcpy(halves.data(), tensor.bytes.data(), halves.size() * sizeof(uint16_t));
  return halves;
}
// Id of the "<|im_start|>" marker in the test tokenizer, as the tokenize test below shows.
constexpr uint32_t kImStart = 248045;

TEST(QwenChatPrompt, VisionMarkersOnlyWithImageTokens) {
  // With zero image tokens, the user turn holds the item alone, and the assistant turn opens with
  // an empty think block.
  EXPECT_EQ(build_chat_prompt("Be brief.", "hello", 0),
            "<|im_start|>system\nBe brief.<|im_end|>\n<|im_start|>user\nhello<|im_end|>\n"
            "<|im_start|>assistant\n<think>\n\n</think>\n\n");
  // Each image token adds one <|image_pad|> between the vision markers, ahead of the item's text.
  EXPECT_EQ(build_chat_prompt("S", "Label this image.", 2),
            "<|im_start|>system\nS<|im_end|>\n<|im_start|>user\n<|vision_start|><|image_pad|><|image_pad|>"
            "<|vision_end|>Label this image.<|im_end|>\n<|im_start|>assistant\n<think>\n\n</think>\n\n");
}

TEST(QwenCache, TheEmptyCacheMixesStatesAndEmptyKeys) {
  const DecoderCache cache = new_decoder_cache();
  // Two tensors per layer for 24 layers.
  ASSERT_EQ(cache.size(), 48u);
  for (size_t layer = 0; layer < 24; ++layer) {
    SCOPED_TRACE(layer);
    const CacheTensor& a = cache[2 * layer];
    const CacheTensor& b = cache[2 * layer + 1];
    const std::string i = std::to_string(layer);
    // Every fourth layer (3, 7, ..., 23) keeps keys and values that start with zero positions. The
    // other layers keep a conv state and a recurrent state, zero-filled at full size.
    if ((layer + 1) % 4 == 0) {
      EXPECT_EQ(a.past_name, "past_key_values." + i + ".key");
      EXPECT_EQ(a.present_name, "present." + i + ".key");
      EXPECT_EQ(b.past_name, "past_key_values." + i + ".value");
      EXPECT_EQ(b.present_name, "present." + i + ".value");
      EXPECT_EQ(a.shape, (std::vector<int64_t>{1, 2, 0, 256}));
      EXPECT_EQ(b.shape, a.shape);
      EXPECT_TRUE(a.bytes.empty());
      EXPECT_TRUE(b.bytes.empty());
    } else {
      EXPECT_EQ(a.past_name, "past_conv." + i);
      EXPECT_EQ(a.present_name, "present_conv." + i);
      EXPECT_EQ(b.past_name, "past_recurrent." + i);
      EXPECT_EQ(b.present_name, "present_recurrent." + i);
      EXPECT_EQ(a.shape, (std::vector<int64_t>{1, 6144, 4}));
      EXPECT_EQ(b.shape, (std::vector<int64_t>{1, 16, 128, 128}));
      // 1 x 6144 x 4 = 24,576 and 1 x 16 x 128 x 128 = 262,144 halves, all zero.
      EXPECT_EQ(halves_of(a), std::vector<uint16_t>(24'576, 0));
      EXPECT_EQ(halves_of(b), std::vector<uint16_t>(262'144, 0));
    }
  }
}

TEST(QwenImageRows, PlaceholderRowsTakeTheImageFeaturesInOrder) {
  // Rows 1 and 3 are placeholders, so image token 0 fills row 1 and token 1 fills row 3, while
  // rows 0 and 2 keep 0.5.
  const std::vector<uint32_t> ids = {5, kImagePadToken, 6, kImagePadToken};
  std::vector<float> rows(4 * 1024, 0.5f);
  VisionFeatures image;
  image.token_count = 2;
  image.grid_h = 1;
  image.grid_w = 2;
  image.features.resize(2 * 1024);
  for (size_t i = 0; i < image.features.size(); ++i) image.features[i] = static_cast<float>(i);
  ASSERT_TRUE(place_image_features(rows, ids, image));
  EXPECT_EQ(rows[0], 0.5f);
  EXPECT_EQ(rows[1024], 0.0f);
  // Each feature holds its own index, so row 1 ends at 1023 and row 3 runs from 1024 to 2047.
  EXPECT_EQ(rows[2047], 1023.0f);
  EXPECT_EQ(rows[2048], 0.5f);
  EXPECT_EQ(rows[3072], 1024.0f);
  EXPECT_EQ(rows[4095], 2047.0f);

  image.token_count = 3;
  auto mismatch = place_image_features(rows, ids, image);
  ASSERT_FALSE(mismatch);
  // A token_count that differs from the number of placeholders found fails, naming both counts.
  EXPECT_EQ(mismatch.error(), "image placeholder count 2 != vision features 3");
  image.token_count = 2;
  image.features.resize(1024);
  // With the count right but only one token's worth of floats, placement fails as well.
  EXPECT_FALSE(place_image_features(rows, ids, image));
}

// A stand-in model folder written once for the test's process.
class QwenModelTest : public ::testing::Test {
 protected:
  // Builds the model files and loads them once, with the vision tower, for every test in the
  // suite; the raw pointers are freed in TearDownTestSuite.
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    ASSERT_EQ(onnxruntime_error(dir_->path()), std::nullopt);
    ASSERT_TRUE(testing::make_qwen_test_models(dir_->path(), {"--reply", "hi!"}));
    auto loaded = load_qwen35(dir_->path(), true);
    ASSERT_TRUE(loaded) << loaded.error();
    model_ = new Qwen35(std::move(*loaded));
  }
  static void TearDownTestSuite() {
    delete model_;
    delete dir_;
    model_ = nullptr;
    dir_ = nullptr;
  }
  // A failed ASSERT in SetUpTestSuite only leaves that function, so each test checks that the
  // model exists before using it.
  void SetUp() override { ASSERT_NE(model_, nullptr); }

  static std::vector<uint32_t> ids_of(std::string_view text) {
    auto ids = tokenize_prompt(*model_, text);
    EXPECT_TRUE(ids) << ids.error();
    // On a tokenize error the test is marked failed and an empty id list comes back.
    return ids ? *ids : std::vector<uint32_t>{};
  }
  // Value `channel` of the last column of a conv state, as a float.
  static float conv_value(const CacheTensor& conv, size_t channel, size_t column) {
    // Each channel is a row of four halves, so the value sits at channel * 4 + column; at() throws
    // past the end.
    return half_to_float(halves_of(conv).at(channel * 4 + column));
  }

  static inline testsupport::TempDir* dir_ = nullptr;
  static inline Qwen35* model_ = nullptr;
};

TEST_F(QwenModelTest, LoadsTheThreeNetworksAndTheTokenizer) {
  EXPECT_EQ(model_->model_id, "qwen3.5-0.8b@q4f16");
  EXPECT_TRUE(model_->vision.has_value());
  // Loading again with vision off skips the vision network and leaves vision empty.
  auto without = load_qwen35(dir_->path(), false);
  ASSERT_TRUE(without) << without.error();
  EXPECT_FALSE(without->vision.has_value());
}

TEST_F(QwenModelTest, LoadFailuresNameTheFile) {
  testsupport::TempDir other;
  // --no-vision writes no vision encoder file, so asking for vision fails and names that path.
  ASSERT_TRUE(testing::make_qwen_test_models(other.path(), {"--no-vision"}));
  const fs::path vision = other.path() / "qwen35-vision-encoder.q4f16.onnx";
  auto no_vision = load_qwen35(other.path(), true);
  ASSERT_FALSE(no_vision);
  EXPECT_EQ(no_vision.error(),
            "load " + vision.string() + ": File at `" + vision.string() + "` does not exist");

  const fs::path tokenizer = other.path() / "qwen35-tokenizer.json";
  // The broken tokenizer is loaded with vision off, so the missing vision file does not fail
  // first; only the start of the error is fixed.
  other.write("qwen35-tokenizer.json", "{ not json");
  auto bad_tokenizer = load_qwen35(other.path(), false);
  ASSERT_FALSE(bad_tokenizer);
  EXPECT_EQ(bad_tokenizer.error().rfind("load " + tokenizer.string() + ": ", 0), 0u) << bad_tokenizer.error();

  // With the tokenizer still broken, the missing decoder is what gets reported, so the decoder is
  // looked for before the tokenizer is read.
  fs::remove(other.path() / "qwen35-decoder-merged.q4f16.onnx");
  const fs::path decoder = other.path() / "qwen35-decoder-merged.q4f16.onnx";
  auto no_decoder = load_qwen35(other.path(), false);
  ASSERT_FALSE(no_decoder);
  EXPECT_EQ(no_decoder.error(),
            "load " + decoder.string() + ": File at `" + decoder.string() + "` does not exist");
}

TEST_F(QwenModelTest, PromptsTokenizeWithMarkersAndNoAddedTokens) {
  // Markers become single ids and other bytes map one to one; no start or end tokens are added,
  // and empty text gives no ids.
  EXPECT_EQ(ids_of("<|im_start|>ab\n"), (std::vector<uint32_t>{kImStart, 'a', 'b', kLineFeed}));
  EXPECT_EQ(ids_of("<|vision_start|><|image_pad|><|vision_end|>"),
            (std::vector<uint32_t>{248053, kImagePadToken, 248054}));
  EXPECT_TRUE(ids_of("").empty());
}

TEST_F(QwenModelTest, CleanSplitsCompareWholeLists) {
  struct Row {
    std::string prefix, sample;
    bool clean;
  };
  const Row rows[] = {
      {"<|im_start|>system\nS<|im_end|>\n<|im_start|>user\n", "Label this image.", true},
      {"abc", "", true},
      {"", "abc", true},
      {"abc<|im_", "start|>x", false},  // the join makes a marker neither side has
  };
  for (const Row& r : rows) {
    // A split is clean when the prefix's ids followed by the sample's ids equal the ids of the
    // joined text; an empty side on either end is always clean.
    auto clean = splits_cleanly(*model_, r.prefix, r.sample);
    ASSERT_TRUE(clean) << clean.error();
    EXPECT_EQ(*clean, r.clean) << r.prefix << " | " << r.sample;
  }
}

TEST_F(QwenModelTest, EmbeddingRowsFollowTheIds) {
  // The first value of each 1024-float row is its id, and the value after it is 0 here.
  auto rows = embed_token_ids(*model_, {5, kImagePadToken});
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), 2048u);
  EXPECT_EQ((*rows)[0], 5.0f);
  EXPECT_EQ((*rows)[1], 0.0f);
  EXPECT_EQ((*rows)[1024], static_cast<float>(kImagePadToken));
  // An empty id list embeds to an empty result that is still a success.
  auto none = embed_token_ids(*model_, {});
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->empty());
}

TEST_F(QwenModelTest, APrefixIsPrimedInChunksOf64) {
  // 130 tokens prime as three chunks of 64, 64 and 2.
  const std::string prefix = std::string(129, 'x') + "\n";  // 130 byte tokens
  auto primed = prime_prefix(*model_, prefix);
  ASSERT_TRUE(primed) << primed.error();
  EXPECT_EQ(primed->text, prefix);
  EXPECT_EQ(primed->token_count, 130u);
  // next_position is where the item's tokens continue, one past position 129.
  EXPECT_EQ(primed->next_position, 130);
  ASSERT_EQ(primed->cache.size(), 48u);
  // Three runs were seen by every state; the conv window holds, run by run,
  // the mask length, the rows and the last row's positions.
  const CacheTensor& conv = primed->cache[0];
  ASSERT_EQ(conv.shape, (std::vector<int64_t>{1, 6144, 4}));
  // Column 0 predates any run; after runs 1 to 3, the later columns read mask lengths 64, 128,
  // 130, chunk rows 64, 64, 2 and last positions 63, 127, 129.
  const float masks[4] = {0, 64, 128, 130};
  const float chunk_rows[4] = {0, 64, 64, 2};
  const float last_positions[4] = {0, 63, 127, 129};
  for (size_t column = 0; column < 4; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(conv_value(conv, 0, column), masks[column]);
    EXPECT_EQ(conv_value(conv, 1, column), chunk_rows[column]);
    for (size_t row = 2; row <= 4; ++row) EXPECT_EQ(conv_value(conv, row, column), last_positions[column]);
  }
  // Layer 0's recurrent state counts the runs: 3 at both ends.
  EXPECT_EQ(half_to_float(halves_of(primed->cache[1]).front()), 3.0f);
  EXPECT_EQ(half_to_float(halves_of(primed->cache[1]).back()), 3.0f);
  // Index 6 is layer 3's key, the first layer with keys; it now holds all 130 positions, as does
  // layer 23's value at index 47.
  const CacheTensor& key = primed->cache[6];
  EXPECT_EQ(key.present_name, "present.3.key");
  EXPECT_EQ(key.shape, (std::vector<int64_t>{1, 2, 130, 256}));
  EXPECT_EQ(halves_of(key).size(), 2u * 130 * 256);
  EXPECT_EQ(primed->cache[47].shape, (std::vector<int64_t>{1, 2, 130, 256}));
}

TEST_F(QwenModelTest, GenerationIsGreedyUntilTheStopOrTheLimit) {
  const std::string prompt = build_chat_prompt("System.", "Say hi.", 0);
  const uint64_t prompt_tokens = ids_of(prompt).size();
  struct Row {
    uint64_t max_new_tokens;
    std::string text;
    uint64_t generated;
  };
  // The test reply "hi!" is three tokens. A higher limit stops at the reply's end, and lower
  // limits cut it to that many tokens. A limit of 0 generates nothing and reports a zero time to
  // first token.
  const Row rows[] = {{60, "hi!", 3}, {2, "hi", 2}, {1, "h", 1}, {0, "", 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.max_new_tokens);
    auto generation = generate(*model_, prompt, r.max_new_tokens, nullptr, nullptr);
    ASSERT_TRUE(generation) << generation.error();
    EXPECT_EQ(generation->text, r.text);
    EXPECT_EQ(generation->generated_tokens, r.generated);
    // With nothing primed, prompt_tokens counts the whole prompt.
    EXPECT_EQ(generation->prompt_tokens, prompt_tokens);
    EXPECT_LE(generation->ttft_ms, generation->total_ms);
    if (r.max_new_tokens == 0) {
      EXPECT_EQ(generation->ttft_ms, 0u);
    }
  }
}

TEST_F(QwenModelTest, APrimedPrefixIsReusedAndLeftUnchanged) {
  const std::string prefix = "<|im_start|>system\nSystem.<|im_end|>\n<|im_start|>user\n";
  const std::string prompt = build_chat_prompt("System.", "Say hi.", 0);
  auto primed = prime_prefix(*model_, prefix);
  ASSERT_TRUE(primed) << primed.error();
  // A copy taken before generating, used to check that the two reuses leave the primed cache as it
  // was.
  const DecoderCache before = primed->cache;
  const uint64_t rest_tokens = ids_of(prompt.substr(prefix.size())).size();
  for (int round = 0; round < 2; ++round) {
    // Both rounds start from the same primed state, and prompt_tokens counts only the tokens after
    // the prefix.
    auto generation = generate(*model_, prompt, 60, &*primed, nullptr);
    ASSERT_TRUE(generation) << generation.error();
    EXPECT_EQ(generation->text, "hi!");
    EXPECT_EQ(generation->prompt_tokens, rest_tokens);
  }
  ASSERT_EQ(primed->cache.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(primed->cache[i].shape, before[i].shape);
    EXPECT_EQ(primed->cache[i].bytes, before[i].bytes) << i;
  }
}

TEST_F(QwenModelTest, APromptMustStartWithThePrimedPrefix) {
  const std::string prefix = "<|im_start|>system\nSystem.<|im_end|>\n<|im_start|>user\n";
  auto primed = prime_prefix(*model_, prefix);
  ASSERT_TRUE(primed) << primed.error();
  std::string last_byte_differs = prefix + "x\n";
  // One prompt changes the prefix's last byte and the other is one byte shorter than the prefix;
  // both fail the byte-wise prefix check.
  last_byte_differs[prefix.size() - 1] = ' ';
  for (const std::string& prompt : {last_byte_differs, prefix.substr(0, prefix.size() - 1)}) {
    auto generation = generate(*model_, prompt, 5, &*primed, nullptr);
    ASSERT_FALSE(generation);
    EXPECT_EQ(generation.error(), "prompt does not start with the primed prefix");
  }
}

TEST_F(QwenModelTest, ImagePromptsNeedOnePlaceholderPerImageToken) {
  // A 64 x 64 image under the labeler's pixel budget encodes to four image tokens.
  auto features = encode_image_qwen(
      &*model_->vision,
      [] {
        DecodedImage image;
        image.width = 64;
        image.height = 64;
        image.pixels.assign(64 * 64 * 3, 200);
        return image;
      }(),
      kLabelerPixelBudget);
  ASSERT_TRUE(features) << features.error();
  ASSERT_EQ(features->token_count, 4u);

  auto generation =
      generate(*model_, build_chat_prompt("System.", "Label this image.", 4), 60, nullptr, &*features);
  ASSERT_TRUE(generation) << generation.error();
  EXPECT_EQ(generation->text, "hi!");

  // Three placeholders against four feature tokens fail, naming both counts.
  auto mismatch =
      generate(*model_, build_chat_prompt("System.", "Label this image.", 3), 60, nullptr, &*features);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error(), "image placeholder count 3 != vision features 4");
}

TEST(QwenStopTokens, OnlyTheStopIdsEndTheReplyAndSpecialTokensAreKept) {
  struct Row {
    const char* token;  // the stand-in's first and every later pick
    std::string text;
    uint64_t generated;
  };
  // 248068 is "<think>": a special token but no stop id, picked up to the limit.
  const Row rows[] = {{"248044", "", 0}, {"248046", "", 0}, {"248068", "<think><think><think>", 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.token);
    testsupport::TempDir dir;
    ASSERT_EQ(onnxruntime_error(dir.path()), std::nullopt);
    ASSERT_TRUE(
        testing::make_qwen_test_models(dir.path(), {"--reply", "", "--stop", r.token, "--no-vision"}));
    auto model = load_qwen35(dir.path(), false);
    ASSERT_TRUE(model) << model.error();
    // With a limit of 3, a stop id as the first pick gives empty text and no tokens. A special
    // token that is no stop id is kept in the text at each pick.
    auto generation = generate(*model, build_chat_prompt("S", "u", 0), 3, nullptr, nullptr);
    ASSERT_TRUE(generation) << generation.error();
    EXPECT_EQ(generation->text, r.text);
    EXPECT_EQ(generation->generated_tokens, r.generated);
    EXPECT_LE(generation->ttft_ms, generation->total_ms);
  }
}

TEST(QwenLogitsShape, LogitsDeclaredWithoutThreeDimensionsFailTheLoad) {
  testsupport::TempDir dir;
  ASSERT_EQ(onnxruntime_error(dir.path()), std::nullopt);
  ASSERT_TRUE(testing::make_qwen_test_models(dir.path(), {"--flat-logits", "--no-vision"}));
  // The declaration already shows it: the model does not load.
  auto model = load_qwen35(dir.path(), false);
  ASSERT_FALSE(model);
  EXPECT_EQ(
      model.error(),
      "unexpected logits shape [?, 248320]: " + (dir.path() / "qwen35-decoder-merged.q4f16.onnx").string() +
          ": output `logits` is declared float16 [?, 248320]; the labeler needs float32 or "
          "float16 [1, ?, ?]");
}

// The echo stand-in replies with what its first two runs received: 64 plus
// the sum of (row index + 1) x value 1 over the prompt's rows, where only
// image feature rows hold a value 1, then the time position of the first
// generated token's row.
TEST(QwenDecoderInput, ImageRowsAndPositionsReachTheDecoder) {
  testsupport::TempDir dir;
  ASSERT_EQ(onnxruntime_error(dir.path()), std::nullopt);
  ASSERT_TRUE(testing::make_qwen_test_models(dir.path(), {"--echo"}));
  auto model = load_qwen35(dir.path(), true);
  ASSERT_TRUE(model) << model.error();

  // 64 x 64 is one row of two windows above another: four image tokens on a
  // 2 x 2 grid. Red is 255 except in the second window, so value 1 of the
  // tokens' features (a red byte) is +1, -1, +1, +1.
  const int signs[4] = {1, -1, 1, 1};
  DecodedImage image;
  image.width = 64;
  image.height = 64;
  image.layout = PixelLayout::rgb8;
  image.pixels.assign(64 * 64 * 3, 255);
  for (size_t y = 0; y < 32; ++y)
    for (size_t x = 32; x < 64; ++x) image.pixels[(y * 64 + x) * 3] = 0;
  auto features = encode_image_qwen(&*model->vision, image, kLabelerPixelBudget);
  ASSERT_TRUE(features) << features.error();
  ASSERT_EQ(features->token_count, 4u);
  // Value 1 of token k sits at k * 1024 + 1.
  for (size_t k = 0; k < 4; ++k)
    ASSERT_EQ(features->features.at(k * 1024 + 1), static_cast<float>(signs[k])) << k;

  const std::string prefix = "<|im_start|>system\nS<|im_end|>\n<|im_start|>user\n";
  auto primed = prime_prefix(*model, prefix);
  ASSERT_TRUE(primed) << primed.error();

  struct Row {
    const char* name;
    bool with_prefix;
    uint32_t image_tokens;
  };
  const Row rows[] = {{"text", false, 0},
                      {"text after a primed prefix", true, 0},
                      {"image", false, 4},
                      {"image after a primed prefix", true, 4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string prompt = build_chat_prompt("S", "u", r.image_tokens);
    const std::string rest = r.with_prefix ? prompt.substr(prefix.size()) : prompt;
    auto ids = tokenize_prompt(*model, rest);
    ASSERT_TRUE(ids) << ids.error();
    int64_t weighted = 0;
    size_t k = 0;
    // Weights each placeholder by its 1-based index among the ids sent and by the next token's
    // sign, as the echo model sums them.
    for (size_t i = 0; i < ids->size(); ++i)
      if ((*ids)[i] == kImagePadToken) weighted += static_cast<int64_t>(i + 1) * signs[k++];
    // Text advances the position by one a token, the 2 x 2 image by 2 for its 4.
    const int64_t start = r.with_prefix ? primed->next_position : 0;
    // The four image tokens take only two positions, so two are taken off; for example, an image
    // prompt with no prefix gives ids->size() - 2.
    const int64_t next = start + static_cast<int64_t>(ids->size()) - (r.image_tokens ? 4 - 2 : 0);
    auto generation = generate(*model, prompt, 10, r.with_prefix ? &*primed : nullptr,
                               r.image_tokens ? &*features : nullptr);
    ASSERT_TRUE(generation) << generation.error();
    // The reply's two bytes are 64 plus the weighted sum, then the next position, each read back
    // as one char.
    EXPECT_EQ(generation->text, std::string({static_cast<char>(64 + weighted), static_cast<char>(next)}));
    // With a prefix, prompt_tokens counts only the rest of the prompt.
    EXPECT_EQ(generation->prompt_tokens, ids->size());
  }
}

// Threads of this process, as the kernel counts them.
size_t process_threads() {
  // Reads the "Threads:" line from procfs and returns 0 if that line is missing.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoul(line.substr(8));
  return 0;
}

// The thread count once it reaches `expected`, or what it is after a few
// seconds. A joined thread may still be counted for a moment: the kernel
// lets the joiner go before it stops counting the thread.
size_t process_threads_settling_at(size_t expected) {
  constexpr int kTries = 500;
  size_t now = process_threads();
  // Polls up to 500 times, 10 ms apart, which is about five seconds in all.
  for (int i = 0; i < kTries && now != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    now = process_threads();
  }
  return now;
}

// Every session runs its intra-op work on the caller's thread and a pool of
// count - 1 threads of its own, started with the session: the pools show the
// count each session was built with.
TEST(QwenSessionThreads, EverySessionTakesItsCountFromTheSpeedSetting) {
  testsupport::TempDir dir;
  ASSERT_EQ(onnxruntime_error(dir.path()), std::nullopt);
  ASSERT_TRUE(testing::make_qwen_test_models(dir.path()));
  const unsigned processors = platform::logical_processor_count();
  struct Row {
    std::optional<std::string> fenx_threads;
    Speed speed;
    uint64_t per_session;
  };
  // FENX_THREADS wins over the speed setting, with surrounding spaces and a plus sign accepted;
  // when it is unset, thread_count_for derives the count from the speed and the processor count.
  const Row rows[] = {
      {"3", Speed::gentle, 3},
      {" +2 ", Speed::fast, 2},
      {"1", Speed::fast, 1},
      {std::nullopt, Speed::gentle, thread_count_for(Speed::gentle, std::nullopt, processors)},
      {std::nullopt, Speed::fast, thread_count_for(Speed::fast, std::nullopt, processors)},
  };
  // Restores the process-wide speed however the test ends.
  struct SpeedGuard {
    Speed saved = current_speed();
    ~SpeedGuard() { set_speed(saved); }
  } speed_guard;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.fenx_threads.value_or("unset") + " speed " + std::to_string(static_cast<int>(r.speed)));
    testing::ScopedEnv env;
    if (r.fenx_threads)
      env.set("FENX_THREADS", *r.fenx_threads);
    else
      env.unset("FENX_THREADS");
    set_speed(r.speed);
    const size_t before = process_threads();
    {
      auto model = load_qwen35(dir.path(), true);
      ASSERT_TRUE(model) << model.error();
      // Three sessions, each adding per_session - 1 pool threads; per_session 3, for example, adds
      // 6.
      EXPECT_EQ(process_threads_settling_at(before + 3 * (r.per_session - 1)),
                before + 3 * (r.per_session - 1));
    }
    // Destroying the model ends its pool threads, and the count returns to where it was.
    EXPECT_EQ(process_threads_settling_at(before), before);
  }
}

TEST(QwenTestFolder, AFullSizeFolderCountsAsDownloadedAndLoads) {
  testsupport::TempDir dir;
  ASSERT_EQ(onnxruntime_error(dir.path()), std::nullopt);
  ASSERT_TRUE(testing::make_qwen_test_models(dir.path(), {"--full-size"}));
  // The full-size folder passes the download check for the labeler model's spec.
  EXPECT_TRUE(spec_present(dir.path(), model_spec(kLabelerModel)));
  auto model = load_qwen35(dir.path(), true);
  ASSERT_TRUE(model) << model.error();
  auto generation = generate(*model, build_chat_prompt("S", "u", 0), 200, nullptr, nullptr);
  ASSERT_TRUE(generation) << generation.error();
  EXPECT_EQ(generation->text, R"({"title": "A test reply", "tags": ["alpha", "beta", "gamma"]})");
}

// Exports differ in the element types of the cache and of inputs_embeds:
// each tensor is fed and kept in the type the networks declare, and the
// reply is the same.
TEST(QwenDeclaredTypes, RecurrentStatesAndEmbeddingsInTheDeclaredWidths) {
  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{"--recurrent-f32"}, {"--embeds-f16"}}) {
    SCOPED_TRACE(options.front());
    testsupport::TempDir dir;
    ASSERT_EQ(onnxruntime_error(dir.path()), std::nullopt);
    std::vector<std::string> args = {"--reply", "ok", "--no-vision"};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_TRUE(testing::make_qwen_test_models(dir.path(), args));
    auto model = load_qwen35(dir.path(), false);
    ASSERT_TRUE(model) << model.error();
    const bool recurrent_f32 = options.front() == "--recurrent-f32";
    // Only the recurrent state follows --recurrent-f32, while conv states and layer keys stay
    // float16; its 262,144 values take 4 bytes each as float32 and 2 as float16.
    EXPECT_EQ(model->empty_cache[0].element, TensorElement::f16);
    EXPECT_EQ(model->empty_cache[1].element, recurrent_f32 ? TensorElement::f32 : TensorElement::f16);
    EXPECT_EQ(model->empty_cache[1].bytes.size(), 262'144u * (recurrent_f32 ? 4 : 2));
    EXPECT_EQ(model->empty_cache[6].element, TensorElement::f16);  // layer 3's keys

    const std::string system = "You label things.";
    auto primed = prime_prefix(*model, "<|im_start|>system\n" + system + "<|im_end|>\n<|im_start|>user\n");
    ASSERT_TRUE(primed) << primed.error();
    // One run per chunk: each recurrent state grew by one per run.
    const CacheTensor& recurrent = primed->cache[1];
    ASSERT_EQ(recurrent.element, model->empty_cache[1].element);
    float first = 0;
    // Reads the first value in whichever width the state was declared with.
    if (recurrent_f32) {
      std::memcpy(&first, recurrent.bytes.data(), sizeof first);
    } else {
      uint16_t half = 0;
      std::memcpy(&half, recurrent.bytes.data(), sizeof half);
      first = half_to_float(half);
    }
    // The 33-token prefix fits in one chunk of 64, so the state grew once, from 0 to 1.
    EXPECT_EQ(first, 1.0f);

    auto generation = generate(*model, build_chat_prompt(system, "an item", 0), 60, &*primed, nullptr);
    ASSERT_TRUE(generation) << generation.error();
    EXPECT_EQ(generation->text, "ok");
  }
}

// A decoder whose declared inputs the labeler cannot feed is refused at load,
// naming the file and the tensor.
TEST(QwenDeclaredTypes, AnInputOfAnotherTypeFailsTheLoad) {
  testsupport::TempDir dir;
  ASSERT_EQ(onnxruntime_error(dir.path()), std::nullopt);
  ASSERT_TRUE(testing::make_qwen_test_models(dir.path(), {"--mask-int32", "--no-vision"}));
  auto model = load_qwen35(dir.path(), false);
  ASSERT_FALSE(model);
  // The error names the input, its declared type and shape, and what the labeler feeds instead.
  EXPECT_EQ(model.error(),
            (dir.path() / "qwen35-decoder-merged.q4f16.onnx").string() +
                ": input `attention_mask` is declared int32 [1, ?]; the labeler needs int64 [1, ?]");
}

}  // namespace
}  // namespace fenx
