// The image stage over generated stand-in models: where the prompt rows come
// from, and what a scored picture gives with either kind of model.
#include "stage_b/image/image_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "image_models.h"
#include "models/onnx_runtime.h"
#include "models/registry.h"
#include "pipeline/pipeline.h"
#include "platform/files.h"
#include "stage_b/image/image_scoring.h"
#include "stage_b/image/text_tower.h"
#include "temp_dir.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testing::colour_taxonomy;

constexpr const char* kVisionModelId = "mobileclip2-s2@fp16-vision";
constexpr const char* kTowerAbsent =
    "mobileclip2-s2.text.onnx is absent. It ships only for custom taxonomies; run `fenx models download` "
    "after overriding taxonomy.json";
constexpr const char* kTowerAbsentForBuiltin =
    "mobileclip2-s2.text.onnx is absent. This build has no baked prompt bank, so the built-in taxonomy's "
    "image prompts are embedded once with it; run `fenx models download`";

// Builds a packed RGB8 image in which every pixel has the same colour. The default 40×30 gives
// 3600 bytes. Casting width to size_t makes the pixel count multiply in size_t rather than in
// 32-bit arithmetic.
DecodedImage solid_rgb(uint8_t r, uint8_t g, uint8_t b, uint32_t width = 40, uint32_t height = 30) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.layout = PixelLayout::rgb8;
  for (size_t i = 0; i < size_t{width} * height; ++i) image.pixels.insert(image.pixels.end(), {r, g, b});
  return image;
}

// Each test gets a fresh temporary folder that already holds the colour taxonomy, and adds its own
// model files through the testing helpers before calling load_image_stage.
class ImageStageTest : public ::testing::Test {
 protected:
  // The colour taxonomy stands for a user's taxonomy.json in the folder.
  void SetUp() override {
    // Checking the runtime first means later load failures in a test come only from the files that
    // test set up.
    ASSERT_EQ(onnxruntime_error(dir()), std::nullopt);
    dir_.write("taxonomy.json", testing::kColourTaxonomyJson);
  }
  const fs::path& dir() const { return dir_.path(); }
  fs::path cache_path() const { return dir() / kPromptCacheFile; }
  // Gives the fingerprint the loader compares a cache against: a hash over the bank's prompts in
  // bank order. The bank is dereferenced unchecked, so only pass taxonomies that have clip
  // prompts.
  std::string fingerprint_of(const Taxonomy& taxonomy) const {
    return prompt_fingerprint(build_prompt_bank(taxonomy)->prompts);
  }
  // A record that fits the colour bank, every row the same unit vector.
  std::string uniform_cache(const Taxonomy& taxonomy, std::vector<float> row,
                            const std::string& model = kVisionModelId) const {
    // One copy of row for each prompt, with dim set to row.size(). For the colour taxonomy's 8
    // prompts and row {0, 1, 0}, that gives 24 floats where every index with remainder 1 (mod 3)
    // is 1.
    const size_t rows = build_prompt_bank(taxonomy)->prompts.size();
    // Aggregate order is fingerprint, model, dim, embeds.
    PromptCache cache{fingerprint_of(taxonomy), model, row.size(), {}};
    for (size_t i = 0; i < rows; ++i) cache.embeds.insert(cache.embeds.end(), row.begin(), row.end());
    return write_prompt_cache(cache);
  }

  testsupport::TempDir dir_;
};

// Either the build carries a bank that fits the built-in taxonomy, or the
// built-in taxonomy needs the text tower like a user's would.
TEST(BuiltinPromptAsset, FitsTheBuiltInTaxonomyOrTheTowerIsNeeded) {
  testsupport::TempDir dir;
  const std::string_view asset = builtin_prompt_asset();
  // In a build without a baked asset, both tower checks report true. With only the vision tower
  // present, the load then fails with the built-in wording rather than kTowerAbsent.
  if (asset.empty()) {
    EXPECT_TRUE(text_tower_wanted(dir.path()));
    EXPECT_TRUE(needs_text_tower(dir.path()));
    testing::make_vision_tower(dir.path());
    ASSERT_EQ(onnxruntime_error(dir.path()), std::nullopt);
    auto loaded = load_image_stage(dir.path(), builtin_taxonomy());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), kTowerAbsentForBuiltin);
    return;
  }
  // Otherwise the asset must parse and match the built-in bank's fingerprint, the vision model id
  // and the row count. It then spares even an empty folder the text tower.
  auto cache = read_prompt_cache(asset);
  ASSERT_TRUE(cache) << "the asset does not read as a prompt cache";
  const auto bank = build_prompt_bank(builtin_taxonomy());
  EXPECT_TRUE(
      prompt_cache_fits(*cache, prompt_fingerprint(bank->prompts), kVisionModelId, bank->prompts.size()))
      << "the asset is stale: bake it again with `fenx prompts bake`";
  EXPECT_FALSE(needs_text_tower(dir.path()));
}

// With both towers present, the first load embeds all 8 prompt rows with the text tower and stores
// them in the cache file. The 3-wide rows set dim to 3.
TEST_F(ImageStageTest, VisionTowerEmbedsOnceCachesAndScores) {
  testing::make_vision_tower(dir());
  testing::make_text_tower(dir());
  auto loaded = load_image_stage(dir(), colour_taxonomy(), "");
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->model, kVisionModelId);
  ASSERT_TRUE(std::holds_alternative<VisionTower>(loaded->kind));
  EXPECT_EQ(std::get<VisionTower>(loaded->kind).dim, 3u);

  // The rows were written to the cache file for the next load.
  auto cached = read_prompt_cache(*read_file_bytes(cache_path()));
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->fingerprint, fingerprint_of(colour_taxonomy()));
  EXPECT_EQ(cached->model, kVisionModelId);
  EXPECT_EQ(cached->dim, 3u);
  // 8 rows of 3 floats. Indices 3 and 4 are row 1's first two components: 1.2/√1.52 ≈ 0.973 and
  // 0.2/√1.52 ≈ 0.162.
  ASSERT_EQ(cached->embeds.size(), 8u * 3u);
  // "dark red" = (1.2, 0.2, 0.2) scaled to unit length.
  EXPECT_NEAR(cached->embeds[3], 1.2f / std::sqrt(1.52f), 1e-6f);
  EXPECT_NEAR(cached->embeds[4], 0.2f / std::sqrt(1.52f), 1e-6f);

  // A pure red picture gives one vote, compared exactly at 0.92. Its note is "clip:" followed by
  // the category, and its stage is b_image. The returned embedding is the picture's unit vector
  // (1, 0, 0).
  auto scores = score_image(*loaded, solid_rgb(255, 0, 0));
  ASSERT_TRUE(scores) << scores.error();
  ASSERT_EQ(scores->votes.size(), 1u);
  EXPECT_EQ(scores->votes[0].category, "reddish");
  EXPECT_EQ(scores->votes[0].score, 0.92f);
  EXPECT_EQ(scores->votes[0].note, "clip:reddish");
  EXPECT_EQ(scores->votes[0].stage, Stage::b_image);
  EXPECT_EQ(scores->tags, std::vector<std::string>{"warm"});
  EXPECT_EQ(scores->embedding, (std::vector<float>{1.0f, 0.0f, 0.0f}));

  // Blue at 200 rather than 255 still picks bluish and the cool tag.
  auto blue = score_image(*loaded, solid_rgb(0, 0, 200));
  ASSERT_TRUE(blue) << blue.error();
  ASSERT_EQ(blue->votes.size(), 1u);
  EXPECT_EQ(blue->votes[0].category, "bluish");
  EXPECT_EQ(blue->tags, std::vector<std::string>{"cool"});

  // The next load finds the cache file and needs no text tower.
  fs::remove(dir() / kTextTowerFile);
  auto again = load_image_stage(dir(), colour_taxonomy(), "");
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(std::get<VisionTower>(again->kind).row_embeds, cached->embeds);
}

// Once the tower is removed, the cache written by the first load serves only the exact prompt list
// it was fingerprinted from.
TEST_F(ImageStageTest, ChangedPromptsNeedTheTextTowerAgain) {
  testing::make_vision_tower(dir());
  testing::make_text_tower(dir());
  ASSERT_TRUE(load_image_stage(dir(), colour_taxonomy(), "").ok());
  fs::remove(dir() / kTextTowerFile);

  Taxonomy one_character = colour_taxonomy();
  // Editing a single prompt's text changes the fingerprint.
  one_character.categories[1].clip_prompts[0] = "green.";
  Taxonomy swapped_tags = colour_taxonomy();
  // Swapping two tags keeps the same prompt strings but reorders their rows. The fingerprint
  // depends on order, so this misfits as well.
  std::swap(swapped_tags.image_tags->tags[0], swapped_tags.image_tags->tags[1]);
  for (const Taxonomy& changed : {one_character, swapped_tags}) {
    auto loaded = load_image_stage(dir(), changed, "");
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), kTowerAbsent);
  }
}

// Every misfit falls through to the text tower. With no tower present, the load reports
// kTowerAbsent rather than an error about the cache file itself.
TEST_F(ImageStageTest, CacheFilesThatDoNotFitAreSkipped) {
  testing::make_vision_tower(dir());
  const Taxonomy taxonomy = colour_taxonomy();
  std::string with_null = uniform_cache(taxonomy, {1, 0, 0});
  // The writer prints the whole number 1 as "1.0", so this swaps the first embed value for a null,
  // which the reader refuses.
  with_null.replace(with_null.find("1.0"), 3, "null");
  const std::vector<std::pair<const char*, std::string>> misfits = {
      {"another model", uniform_cache(taxonomy, {1, 0, 0}, "clip-vit-base-patch32@int8")},
      {"a null among the embeddings", with_null},
      {"other prompts", uniform_cache(testing::colour_taxonomy(), {1, 0, 0}).replace(16, 4, "0000")},
      {"cut short", uniform_cache(taxonomy, {1, 0, 0}).substr(0, 120)},
  };
  for (const auto& [what, text] : misfits) {
    // Truncating overwrites the previous misfit. The temporary stream closes at the end of the
    // statement, so the file is complete before the load reads it.
    std::ofstream(cache_path(), std::ios::trunc) << text;
    auto loaded = load_image_stage(dir(), taxonomy, "");
    ASSERT_FALSE(loaded) << what;
    EXPECT_EQ(loaded.error(), kTowerAbsent) << what;
  }
}

// A fitting asset serves with neither a text tower nor a cache file, and it is not copied into the
// cache file. Row {0, 1, 0} puts 1 at index 1.
TEST_F(ImageStageTest, AFittingAssetServesWithoutTowerOrCacheFile) {
  testing::make_vision_tower(dir());
  const Taxonomy taxonomy = colour_taxonomy();
  auto loaded = load_image_stage(dir(), taxonomy, uniform_cache(taxonomy, {0, 1, 0}));
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_FALSE(fs::exists(cache_path()));
  const auto& tower = std::get<VisionTower>(loaded->kind);
  EXPECT_EQ(tower.row_embeds.size(), 8u * 3u);
  EXPECT_EQ(tower.row_embeds[1], 1.0f);

  // A fitting cache file comes first.
  std::ofstream(cache_path()) << uniform_cache(taxonomy, {0, 0, 1});
  // The file's rows are {0, 0, 1} and the asset's are {0, 1, 0}, so a 1 at index 2 shows the file
  // won.
  auto from_file = load_image_stage(dir(), taxonomy, uniform_cache(taxonomy, {0, 1, 0}));
  ASSERT_TRUE(from_file) << from_file.error();
  EXPECT_EQ(std::get<VisionTower>(from_file->kind).row_embeds[2], 1.0f);

  // An asset for another model is passed over, on to the text tower.
  fs::remove(cache_path());
  auto other_model = load_image_stage(dir(), taxonomy, uniform_cache(taxonomy, {0, 1, 0}, "other@1"));
  ASSERT_FALSE(other_model);
  EXPECT_EQ(other_model.error(), kTowerAbsent);
}

// The folder holds no model files at all, yet the error is about prompts, so the bank check runs
// first.
TEST_F(ImageStageTest, NoClipPromptsFailsBeforeAnyModelIsTouched) {
  Taxonomy taxonomy = colour_taxonomy();
  for (Category& category : taxonomy.categories) category.clip_prompts.clear();
  auto loaded = load_image_stage(dir(), taxonomy, "");
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "taxonomy has no clip_prompts");
}

TEST_F(ImageStageTest, TextTowerFailures) {
  testing::make_vision_tower(dir());
  testing::make_text_tower(dir(), "flat");
  // The "flat" tower declares a rank-1 output. The error names the file, the output, its declared
  // type and shape, and the shapes the text tower accepts.
  auto flat = embed_with_text_tower(dir(), {"red", "blue"});
  ASSERT_FALSE(flat);
  EXPECT_EQ(flat.error(),
            "unexpected text embed shape: " + (dir() / kTextTowerFile).string() +
                ": output `text_embeds` is declared float32 [?]; the image stage's text tower needs "
                "float32 or float16 [?, ?, …]");

  testing::make_text_tower(dir());
  fs::remove(dir() / "mobileclip2-s2.tokenizer.json");
  auto no_tokenizer = embed_with_text_tower(dir(), {"red"});
  ASSERT_FALSE(no_tokenizer);
  const std::string prefix = "load " + (dir() / "mobileclip2-s2.tokenizer.json").string() + ": ";
  // rfind with position 0 checks only that the message starts with the prefix; the loader's own
  // wording after it is left open.
  EXPECT_EQ(no_tokenizer.error().rfind(prefix, 0), 0u) << no_tokenizer.error();
}

TEST_F(ImageStageTest, TextTowerRowsAreUnitLengthAndPaddedWithId0) {
  testing::make_vision_tower(dir());
  testing::make_text_tower(dir());
  // Seventy-seven tokens at most: the start token, 75 words and the end.
  std::string long_text;
  // 75 "red " words followed by 25 "blue " words. The start token plus 75 words plus the end token
  // already reaches the 77-token cap.
  for (int i = 0; i < 100; ++i) long_text += i < 75 ? "red " : "blue ";
  auto rows = embed_with_text_tower(dir(), {"dark green", long_text, "unknown words"});
  ASSERT_TRUE(rows) << rows.error();
  EXPECT_EQ(rows->dim, 3u);
  ASSERT_EQ(rows->values.size(), 9u);
  const float norm = std::sqrt(1.52f);
  // "dark green" mirrors dark red as (0.2, 1.2, 0.2) over √1.52, about (0.162, 0.973, …).
  EXPECT_NEAR(rows->values[0], 0.2f / norm, 1e-6f);
  EXPECT_NEAR(rows->values[1], 1.2f / norm, 1e-6f);
  // Cut before the first "blue": only red remains.
  EXPECT_NEAR(rows->values[3], 1.0f, 1e-6f);
  EXPECT_EQ(rows->values[5], 0.0f);
  // Words the tokenizer does not know have no colour: the zero vector stays zero.
  EXPECT_EQ(rows->values[6], 0.0f);
}

TEST_F(ImageStageTest, FullClipPadsTokensAndScoresWithTheModelsLogits) {
  // With only the full model present, the load takes the FullClip path and reports that model's
  // id.
  testing::make_full_clip(dir());
  auto loaded = load_image_stage(dir(), colour_taxonomy(), "");
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->model, "clip-vit-base-patch32@int8");
  ASSERT_TRUE(std::holds_alternative<FullClip>(loaded->kind));
  const auto& clip = std::get<FullClip>(loaded->kind);
  // Token ids are laid out row-major, rows × length, with length set by the longest prompt. Row 0
  // ("red") is three tokens plus one filler. Row 1 starts at index 4 with start id 1 and end id 2
  // and needs no filler, so its mask is all ones.
  EXPECT_EQ(clip.rows, 8u);
  EXPECT_EQ(clip.length, 4u);  // <start> dark red <end>
  // "red": <start> red <end>, then the filler id with mask 0.
  EXPECT_EQ(std::vector<int64_t>(clip.ids.begin(), clip.ids.begin() + 8),
            (std::vector<int64_t>{1, 4, 2, 49407, 1, 8, 4, 2}));
  EXPECT_EQ(std::vector<int64_t>(clip.mask.begin(), clip.mask.begin() + 8),
            (std::vector<int64_t>{1, 1, 1, 0, 1, 1, 1, 1}));

  // The model's logits give the same reddish vote and 0.92 score as the vision tower path.
  auto scores = score_image(*loaded, solid_rgb(255, 0, 0));
  ASSERT_TRUE(scores) << scores.error();
  ASSERT_EQ(scores->votes.size(), 1u);
  EXPECT_EQ(scores->votes[0].category, "reddish");
  EXPECT_EQ(scores->votes[0].score, 0.92f);
  EXPECT_EQ(scores->tags, std::vector<std::string>{"warm"});
  // The model's own image vector, standardised plane means, not rescaled.
  ASSERT_EQ(scores->embedding.size(), 3u);
  // The red picture's plane means are 1, 0, 0. Each is reduced by its plane's constant and divided
  // by its scale: ≈ 1.930, −1.752, −1.480.
  EXPECT_NEAR(scores->embedding[0], (1.0f - 0.48145466f) / 0.26862954f, 1e-4f);
  EXPECT_NEAR(scores->embedding[1], -0.4578275f / 0.26130258f, 1e-4f);
  EXPECT_NEAR(scores->embedding[2], -0.40821073f / 0.27577711f, 1e-4f);
  // A full model reads no prompt cache and writes none.
  EXPECT_FALSE(fs::exists(cache_path()));
}

TEST_F(ImageStageTest, FullClipWithoutImageEmbedsStillVotes) {
  // The "no_embeds" model has no image vector output. Votes still come from the logits, but the
  // embedding stays empty.
  testing::make_full_clip(dir(), "no_embeds");
  auto loaded = load_image_stage(dir(), colour_taxonomy(), "");
  ASSERT_TRUE(loaded) << loaded.error();
  auto scores = score_image(*loaded, solid_rgb(0, 0, 255));
  ASSERT_TRUE(scores) << scores.error();
  ASSERT_EQ(scores->votes.size(), 1u);
  EXPECT_EQ(scores->votes[0].category, "bluish");
  EXPECT_TRUE(scores->embedding.empty());
}

TEST_F(ImageStageTest, TheDefaultLoaderHandsThePipelineAScoringStage) {
  testing::make_vision_tower(dir());
  testing::make_text_tower(dir());
  // The default loaders wrap load_image_stage behind the pipeline's stage interface. model_id and
  // score_image pass through to the loaded stage.
  auto stage = default_stage_loaders().load_image_stage(dir(), colour_taxonomy());
  ASSERT_TRUE(stage) << stage.error();
  EXPECT_EQ((*stage)->model_id(), kVisionModelId);
  auto scores = (*stage)->score_image(solid_rgb(0, 180, 0));
  ASSERT_TRUE(scores) << scores.error();
  ASSERT_EQ(scores->votes.size(), 1u);
  EXPECT_EQ(scores->votes[0].category, "greenish");
}

TEST_F(ImageStageTest, BakeReportsProgressAndAlwaysNamesTheVisionTower) {
  // Only the fallback model is here: the baked record still belongs to the vision tower.
  testing::make_full_clip(dir());
  testing::make_text_tower(dir());
  // Writes a tokenizer built from the colour vocabulary at the tower's tokenizer path.
  testing::run_image_model_script({"tokenizer", (dir() / "mobileclip2-s2.tokenizer.json").string(),
                                   testing::colour_vocab(dir()).string(), "0"});
  std::ostringstream progress;
  auto json = bake_prompts(dir(), colour_taxonomy(), progress);
  ASSERT_TRUE(json) << json.error();
  const std::string fingerprint = fingerprint_of(colour_taxonomy());
  // Progress lines are compared whole, including the fixed size text.
  EXPECT_EQ(progress.str(),
            "prompt bank: 8 rows\nfingerprint: " + fingerprint +
                "\nembedding with the text tower (this loads 254 MB)...\nembedded: 8 rows x 3\n");
  auto cache = read_prompt_cache(*json);
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->model, kVisionModelId);
  EXPECT_EQ(cache->fingerprint, fingerprint);
  EXPECT_EQ(cache->embeds.size(), 8u * cache->dim);
  // The baked JSON equals the writer's own output for the parsed record. It is returned to the
  // caller, not saved as the cache file.
  EXPECT_EQ(*json, write_prompt_cache(*cache));
  EXPECT_FALSE(fs::exists(cache_path()));

  // Without the text tower, baking fails exactly as a load does.
  fs::remove(dir() / kTextTowerFile);
  std::ostringstream second;
  auto absent = bake_prompts(dir(), colour_taxonomy(), second);
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error(), kTowerAbsent);
}

// Vision towers exported otherwise: float16 in and out, or the vector listed
// second, score like the plain one; a vector of another width than the
// prompt rows is refused at load.
TEST_F(ImageStageTest, VisionTowersAreFedAndReadAsTheyDeclare) {
  testing::make_text_tower(dir());
  testing::make_vision_tower(dir());
  auto plain = load_image_stage(dir(), colour_taxonomy(), "");
  ASSERT_TRUE(plain) << plain.error();
  // The plain tower's score for an orange-red picture is the reference that the variants must
  // match.
  auto expected = score_image(*plain, solid_rgb(200, 40, 0));
  ASSERT_TRUE(expected) << expected.error();
  ASSERT_FALSE(expected->votes.empty());

  for (const char* variant : {"half", "two_outputs"}) {
    // Each variant overwrites the vision model file. Comparisons allow 1e-3 because the
    // half-precision variant rounds its values.
    testing::make_vision_tower(dir(), variant);
    auto loaded = load_image_stage(dir(), colour_taxonomy(), "");
    ASSERT_TRUE(loaded) << variant << ": " << loaded.error();
    auto scores = score_image(*loaded, solid_rgb(200, 40, 0));
    ASSERT_TRUE(scores) << variant << ": " << scores.error();
    ASSERT_EQ(scores->votes.size(), expected->votes.size()) << variant;
    EXPECT_EQ(scores->votes[0].category, expected->votes[0].category) << variant;
    EXPECT_NEAR(scores->votes[0].score, expected->votes[0].score, 1e-3) << variant;
    EXPECT_EQ(scores->tags, expected->tags) << variant;
    ASSERT_EQ(scores->embedding.size(), 3u) << variant;
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(scores->embedding[i], expected->embedding[i], 1e-3) << variant;
  }

  // The "wide" tower emits a 4-wide vector against 3-wide prompt rows, and the load is refused.
  // The error names the file, the declared shape and the one required.
  testing::make_vision_tower(dir(), "wide");
  auto wide = load_image_stage(dir(), colour_taxonomy(), "");
  ASSERT_FALSE(wide);
  EXPECT_EQ(wide.error(), (dir() / "mobileclip2-s2.vision.onnx").string() +
                              ": output `image_embeds` is declared float32 [1, 4]; the image stage needs "
                              "float32 or float16 [1, 3]");
}

}  // namespace
}  // namespace fenx
