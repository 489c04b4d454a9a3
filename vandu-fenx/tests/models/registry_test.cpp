/*
 * Checks the model table and the checks built on it. A ModelSpec lists files with minimum sizes,
 * and spec_present reports an entry complete when every file is a regular file at least that
 * large. image_model_spec and text_model_spec return the preferred entry when it is complete, else
 * the fallback. The text tower is wanted for a user taxonomy.json, or when no prompt bank is baked
 * in. Status rows report summed bytes even for incomplete entries, and models_dir picks the cache
 * folder from the environment in a fixed order.
 */
#include "models/registry.h"

#include <gtest/gtest.h>

#include "model_files.h"
#include "models/model_status.h"
#include "models/models_dir.h"
#include "models/pipeline_options.h"
#include "models/prompt_asset.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testing::plant_file;
using testing::plant_spec;

// Each entry is checked once per file, in a fresh folder, so exactly one file at a time sits one
// byte under its minimum. The entry must then stop being complete.
TEST(ModelRegistry, EveryFileAtItsMinimumIsCompleteAndOneByteShortIsNot) {
  for (const ModelSpec& spec : model_registry()) {
    for (size_t short_index = 0; short_index < spec.files.size(); ++short_index) {
      testsupport::TempDir dir;
      plant_spec(dir.path(), spec);
      EXPECT_TRUE(spec_present(dir.path(), spec)) << spec.name;
      plant_file(dir.path() / spec.files[short_index].name, spec.files[short_index].min_size - 1);
      EXPECT_FALSE(spec_present(dir.path(), spec)) << spec.name << " " << spec.files[short_index].name;
    }
  }
}

// A directory with the file's name counts as missing, and file_size_of gives no value for it.
TEST(ModelRegistry, AFolderInPlaceOfAFileCountsAsMissing) {
  testsupport::TempDir dir;
  ModelSpec spec = model_spec(kFallbackOcrModel);
  fs::create_directories(dir.path() / spec.files[0].name);
  EXPECT_FALSE(spec_present(dir.path(), spec));
  EXPECT_EQ(file_size_of(dir.path() / spec.files[0].name), std::nullopt);
}

// The host's trailing slash is dropped and "/vandu-fenx/v1" is appended to form the base address
// for hosted files. The fallback image URL does not follow the host and keeps its own path. The
// table lists the four core entries, then the tower, the labeler and the two fallbacks.
TEST(ModelRegistry, TableNamesAndAddressesFollowTheModelHost) {
  testing::ScopedEnv env;
  env.set("FENX_MODEL_HOST", "https://127.0.0.1:4443/");
  std::vector<std::string> names;
  for (const ModelSpec& spec : model_registry()) names.push_back(spec.name);
  EXPECT_EQ(names, (std::vector<std::string>{"embeddinggemma-300m", "mobileclip2-s2", "ppocrv6-mobile",
                                             "tesseract-eng", "mobileclip2-s2-text", "qwen3.5-0.8b",
                                             "bge-small-en-v1.5", "clip-vit-base-patch32"}));
  ModelSpec text = model_spec(kTextModel);
  ASSERT_EQ(text.files.size(), 3u);
  EXPECT_EQ(text.files[1].url, "https://127.0.0.1:4443/vandu-fenx/v1/model_quantized.onnx_data");
  EXPECT_EQ(model_base_url(), "https://127.0.0.1:4443/vandu-fenx/v1");
  ModelSpec clip = model_spec(kFallbackImageModel);
  EXPECT_NE(clip.files[0].url.find("clip-vit-base-patch32/resolve/main/onnx/model_quantized.onnx"),
            std::string::npos);
  std::vector<std::string> core;
  for (const ModelSpec& spec : core_model_specs()) core.push_back(spec.name);
  EXPECT_EQ(core, (std::vector<std::string>{"embeddinggemma-300m", "mobileclip2-s2", "ppocrv6-mobile",
                                            "tesseract-eng"}));
  ModelSpec tesseract = model_spec(kFallbackOcrModel);
  EXPECT_EQ(tesseract.id, "tesseract-5-eng");
  EXPECT_EQ(tesseract.licence, "Apache-2.0 (Tesseract)");
  ASSERT_EQ(tesseract.files.size(), 1u);
  EXPECT_EQ(tesseract.files[0].name, "eng.traineddata");
  EXPECT_EQ(tesseract.files[0].min_size, 1'000'000u);
}

// The vision file one byte short makes the fallback the answer even though no fallback files
// exist, so image_model_present is false until the fallback is planted. Planting the preferred
// entry again restores the vision file to its minimum and switches the answer back.
TEST(ModelRegistry, PreferredModelsAndTheirFallbacks) {
  testsupport::TempDir dir;
  // Preferred image model one file short, fallback absent: the fallback is
  // still the answer, but no image model is present.
  plant_spec(dir.path(), model_spec(kImageModel));
  plant_file(dir.path() / "mobileclip2-s2.vision.onnx", 60'000'000 - 1);
  EXPECT_EQ(image_model_spec(dir.path()).name, "clip-vit-base-patch32");
  EXPECT_FALSE(image_model_present(dir.path()));
  plant_spec(dir.path(), model_spec(kFallbackImageModel));
  EXPECT_TRUE(image_model_present(dir.path()));
  plant_spec(dir.path(), model_spec(kImageModel));
  EXPECT_EQ(image_model_spec(dir.path()).name, "mobileclip2-s2");

  EXPECT_EQ(text_model_spec(dir.path()).name, "bge-small-en-v1.5");
  plant_spec(dir.path(), model_spec(kTextModel));
  EXPECT_EQ(text_model_spec(dir.path()).name, "embeddinggemma-300m");

  EXPECT_FALSE(ppocr_present(dir.path()));
  plant_spec(dir.path(), model_spec(kPpOcrModel));
  EXPECT_TRUE(ppocr_present(dir.path()));
}

// A user taxonomy always wants the tower; the built-in one only when the
// build carries no baked prompt bank for it.
TEST(ModelRegistry, TextTowerIsNeededForAUserTaxonomyOrAnUnbakedBuiltInOne) {
  // A baked prompt bank means builtin_prompt_asset() is non-empty, and then the built-in taxonomy
  // does not want the tower.
  const bool baked = !builtin_prompt_asset().empty();
  testsupport::TempDir dir;
  EXPECT_EQ(text_tower_wanted(dir.path()), !baked);
  EXPECT_EQ(needs_text_tower(dir.path()), !baked);
  // At 199,999,999 bytes, one short of the 200,000,000 minimum, the tower is still needed whenever
  // it is wanted.
  plant_file(dir.path() / "mobileclip2-s2.text.onnx", 199'999'999);
  EXPECT_EQ(needs_text_tower(dir.path()), !baked);
  // Any taxonomy.json, even "{}", makes the tower wanted.
  dir.write("taxonomy.json", "{}");
  EXPECT_TRUE(text_tower_wanted(dir.path()));
  EXPECT_TRUE(needs_text_tower(dir.path()));
  // needs_text_tower turns false once the tower is complete, while text_tower_wanted stays true.
  plant_file(dir.path() / "mobileclip2-s2.text.onnx", 200'000'000);
  EXPECT_TRUE(text_tower_wanted(dir.path()));
  EXPECT_FALSE(needs_text_tower(dir.path()));
}

// The runtime check is strict: exactly 1,000,000 bytes fails and 1,000,001 passes. The status row
// still reports the 1,000,000 bytes while marking the entry incomplete.
TEST(ModelRegistry, RuntimeLibraryMustBeLargerThanOneMillionBytes) {
  testsupport::TempDir dir;
  // The test binary has no library beside it, so only the folder copy counts.
  ASSERT_FALSE(exe_onnxruntime_path().has_value());
  plant_file(dir.path() / "libonnxruntime.so.1", 1'000'000);
  EXPECT_FALSE(onnxruntime_present(dir.path()));
  EXPECT_FALSE(model_status_rows(dir.path())[0].complete);
  EXPECT_EQ(model_status_rows(dir.path())[0].bytes, 1'000'000u);
  plant_file(dir.path() / "libonnxruntime.so.1", 1'000'001);
  EXPECT_TRUE(onnxruntime_present(dir.path()));
}

TEST(ModelStatusRows, EmptyFolderAndPartlyFilledEntries) {
  testsupport::TempDir dir;
  // A missing folder still yields every row, all at 0 bytes and incomplete. Row 0 is the runtime,
  // rows 1 to 4 are the core entries, and the tower is row 5 when no prompt bank is baked in.
  std::vector<ModelStatus> rows = model_status_rows(dir.path() / "missing");
  // The text tower's row follows the core rows while the taxonomy wants it.
  const bool tower_row = builtin_prompt_asset().empty();
  ASSERT_EQ(rows.size(), tower_row ? 6u : 5u);
  if (tower_row) {
    EXPECT_EQ(rows[5].name, "mobileclip2-s2-text");
    EXPECT_EQ(rows[5].role, "image-prompt-encoder");
  }
  EXPECT_EQ(rows[0].name, "onnxruntime-1.24.2");
  EXPECT_EQ(rows[0].role, "inference-runtime");
  EXPECT_EQ(rows[0].licence, "MIT");
  for (const ModelStatus& row : rows) {
    EXPECT_EQ(row.bytes, 0u) << row.name;
    EXPECT_FALSE(row.complete) << row.name;
  }
  EXPECT_EQ(rows[4].name, "tesseract-eng");

  // Incomplete files still count towards the bytes; the providers library
  // of other platforms plays no part.
  plant_file(dir.path() / "ppocrv6-det.onnx", 5'000'000);
  plant_file(dir.path() / "ppocrv6-keys.txt", 7);
  rows = model_status_rows(dir.path());
  EXPECT_EQ(rows[3].name, "ppocrv6-mobile");
  EXPECT_EQ(rows[3].bytes, 5'000'007u);
  EXPECT_FALSE(rows[3].complete);

  // The labeler is reported apart from model_status_rows.
  ModelStatus labeler = labeler_status(dir.path());
  EXPECT_EQ(labeler.name, "qwen3.5-0.8b");
  EXPECT_EQ(labeler.role, "vision-language (labeling)");
  EXPECT_FALSE(labeler.complete);
  plant_spec(dir.path(), model_spec(kLabelerModel));
  EXPECT_TRUE(labeler_status(dir.path()).complete);

  // A user taxonomy brings the tower's row in whatever the build holds.
  dir.write("taxonomy.json", "{}");
  plant_file(dir.path() / "mobileclip2-s2.text.onnx", 200'000'000);
  rows = model_status_rows(dir.path());
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[5].name, "mobileclip2-s2-text");
  EXPECT_EQ(rows[5].bytes, 200'000'000u);
  EXPECT_TRUE(rows[5].complete);
}

// A nullopt value means the variable is unset for that case.
struct ModelsDirCase {
  const char* what;
  std::optional<std::string> fenx_home, local_app_data, home;
  std::string expected;
};

// The lookup order is VANDU_FENX_HOME, then LOCALAPPDATA, then HOME. An empty home setting gives
// the relative "models". A value that is not valid UTF-8 is skipped. With nothing set, the path is
// relative to the working directory. ScopedEnv restores the variables after each case, and
// default_pipeline_options must use the same folder.
TEST(ModelsDir, FollowsTheEnvironmentInOrder) {
  const ModelsDirCase cases[] = {
      {"empty home setting", "", "/l", "/h", "models"},
      {"home setting", "/f", "/l", "/h", "/f/models"},
      {"not UTF-8", "\xff\xfe", "/l", "/h", "/l/vandu-fenx/models"},
      {"local app data", std::nullopt, "/l", "/h", "/l/vandu-fenx/models"},
      {"home", std::nullopt, std::nullopt, "/h", "/h/.cache/vandu-fenx/models"},
      {"nothing", std::nullopt, std::nullopt, std::nullopt, "./vandu-fenx/models"},
  };
  for (const ModelsDirCase& c : cases) {
    testing::ScopedEnv env;
    const std::pair<const char*, const std::optional<std::string>*> vars[] = {
        {"VANDU_FENX_HOME", &c.fenx_home}, {"LOCALAPPDATA", &c.local_app_data}, {"HOME", &c.home}};
    for (const auto& [name, value] : vars) {
      if (*value)
        env.set(name, **value);
      else
        env.unset(name);
    }
    EXPECT_EQ(models_dir().string(), c.expected) << c.what;
    EXPECT_EQ(default_pipeline_options().models_dir.string(), c.expected) << c.what;
  }
}

// By default ml, ocr and image_tags are on, while label and vectors are off.
TEST(PipelineOptionsTest, DefaultsAreThoseOfDoctor) {
  PipelineOptions options = default_pipeline_options();
  EXPECT_TRUE(options.ml);
  EXPECT_TRUE(options.ocr);
  EXPECT_TRUE(options.image_tags);
  EXPECT_FALSE(options.label);
  EXPECT_FALSE(options.vectors);
}

}  // namespace
}  // namespace fenx
