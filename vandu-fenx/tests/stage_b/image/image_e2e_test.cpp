// `fenx prompts bake` and `fenx classify` on a picture, run as a user would,
// over the generated stand-in models.
#include <gtest/gtest.h>

#include "../../models/https_server.h"
#include "../../models/model_files.h"
#include "../labeler/qwen_test_models.h"
#include "../text/text_model_files.h"
#include "image/png_encoder.h"
#include "image_models.h"
#include "models/prompt_asset.h"
#include "run_program.h"
#include "stage_b/image/prompt_bank.h"
#include "temp_dir.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testsupport::ProgramResult;

// Gives each test its own temporary home and runs the built fenx executable against it. HOME and
// VANDU_FENX_HOME both point into that home, so every command reads and writes models under
// home/models.
class ImageE2e : public ::testing::Test {
 protected:
  // Model helpers and taxonomy writes put their files under home/models, so the folder is created
  // before any test body runs.
  void SetUp() override { fs::create_directories(models()); }

  // Copies env_ first and then sets the fixed variables, so a same-named entry in env_ cannot move
  // the home or the runtime. The runtime defaults to the test onnxruntime library; passing another
  // path lets a test point at a library that is not there.
  ProgramResult fenx(std::vector<std::string> args, const std::string& runtime = ORT_TEST_LIBRARY) const {
    testsupport::ProgramRun run;
    for (const auto& [name, value] : env_) run.env[name] = value;
    run.executable = FENX_EXE;
    run.args = std::move(args);
    run.feed_stdin = false;
    run.env["HOME"] = home_.path().string();
    run.env["VANDU_FENX_HOME"] = home_.path().string();
    run.env["ORT_DYLIB_PATH"] = runtime;
    run.env["FENX_THREADS"] = std::nullopt;
    return testsupport::run_program(run);
  }
  fs::path models() const { return home_.path() / "models"; }
  // Puts the colour taxonomy in place of the built-in one. The default-install test skips this
  // call, so it runs on the built-in taxonomy.
  void use_colour_taxonomy() const { home_.write("models/taxonomy.json", testing::kColourTaxonomyJson); }
  // Derives the expected fingerprint in-process from the same JSON, through parse, bank build and
  // fingerprint, so no test hard-codes a hash. The dereferences rely on the colour taxonomy
  // parsing and building.
  std::string colour_fingerprint() const {
    return prompt_fingerprint(build_prompt_bank(*parse_taxonomy(testing::kColourTaxonomyJson))->prompts);
  }
  // The exact standard error of a successful bake of the colour taxonomy. It reports 8 prompt
  // rows, and each is embedded 3 wide, matching the 8 × 3 embeds and the "dim":3 the other tests
  // check.
  std::string progress_lines() const {
    return "prompt bank: 8 rows\nfingerprint: " + colour_fingerprint() +
           "\nembedding with the text tower (this loads 254 MB)...\nembedded: 8 rows x 3\n";
  }
  // 32 × 24 pixels of pure red at 3 bytes each gives 2304 bytes. These are PNG-encoded and written
  // as home/red.png, and the path is returned.
  fs::path red_png() const {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 32 * 24; ++i) rgb.insert(rgb.end(), {255, 0, 0});
    return home_.write("red.png", *encode_png_rgb(rgb, 32, 24));
  }

  testsupport::TempDir home_;
  // Extra variables for later fenx calls. A test can fill this partway through, as the download
  // test does, and only the commands after that see them.
  std::map<std::string, std::optional<std::string>> env_;
};

TEST_F(ImageE2e, BakePrintsTheRecordOnStandardOutput) {
  use_colour_taxonomy();
  // Bake needs the text tower and a tokenizer built from the colour vocabulary; the final "0"
  // argument is passed to the script as given.
  testing::make_text_tower(models());
  testing::run_image_model_script({"tokenizer", (models() / "mobileclip2-s2.tokenizer.json").string(),
                                   testing::colour_vocab(models()).string(), "0"});
  auto r = fenx({"prompts", "bake"});
  ASSERT_EQ(r.status, 0) << r.err;
  // All four progress lines go to standard error, before and apart from the record.
  EXPECT_EQ(r.err, progress_lines());
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back(), '\n');
  auto cache = read_prompt_cache(r.out);
  ASSERT_TRUE(cache) << r.out;
  EXPECT_EQ(cache->model, "mobileclip2-s2@fp16-vision");
  EXPECT_EQ(cache->fingerprint, colour_fingerprint());
  EXPECT_EQ(cache->embeds.size(), 8u * 3u);
  // No space anywhere means the record is written as compact JSON.
  EXPECT_EQ(r.out.find(' '), std::string::npos);

  // With --out the same text goes to the file, and the byte count to standard error.
  const fs::path out = home_.path() / "baked.json";
  auto to_file = fenx({"prompts", "bake", "--out", out.string()});
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  const std::string written = home_.read("baked.json");
  // The file holds exactly the standard-output text minus its closing newline.
  EXPECT_EQ(written + "\n", r.out);
  // The reported count is the file's size in bytes, so it tracks whatever the record's length
  // turns out to be.
  EXPECT_EQ(to_file.err, progress_lines() + "baked " + std::to_string(written.size()) + " bytes -> " +
                             out.string() + "\n");
}

TEST_F(ImageE2e, BakeIntoAMissingFolderFailsWithTheWriteError) {
  testing::make_text_tower(models());
  testing::run_image_model_script({"tokenizer", (models() / "mobileclip2-s2.tokenizer.json").string(),
                                   testing::colour_vocab(models()).string(), "0"});
  use_colour_taxonomy();
  const std::string out = (home_.path() / "no-such-folder" / "bank.json").string();
  auto r = fenx({"prompts", "bake", "--out", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Every progress line appears, so embedding finishes before the write is tried. The failure
  // exits 1 and carries the OS error text, with nothing on standard output.
  EXPECT_EQ(r.err, progress_lines() + "error: write " + out + ": No such file or directory (os error 2)\n");
}

TEST_F(ImageE2e, BakeWithoutTheTextTowerNamesIt) {
  use_colour_taxonomy();
  auto r = fenx({"prompts", "bake"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The run gets as far as announcing the embedding, then stops on the missing tower with the
  // remedy for custom taxonomies.
  EXPECT_EQ(r.err, "prompt bank: 8 rows\nfingerprint: " + colour_fingerprint() +
                       "\nembedding with the text tower (this loads 254 MB)...\n"
                       "error: mobileclip2-s2.text.onnx is absent. It ships only for custom taxonomies; run "
                       "`fenx models download` after overriding taxonomy.json\n");
}

TEST_F(ImageE2e, BakeWithoutARuntimeStopsBeforeReadingTheTaxonomy) {
  // An invalid taxonomy.json would be reported the moment it is read.
  home_.write("models/taxonomy.json", "{not json");
  const std::string missing = (home_.path() / "no-runtime.so").string();
  // Only the runtime path changes; it names a file that is not there.
  auto r = fenx({"prompts", "bake"}, missing);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The whole error output is the runtime message, so the broken taxonomy was never read.
  EXPECT_EQ(r.err, "error: onnxruntime library not found at " + missing + " (run `fenx models download`)\n");
}

TEST_F(ImageE2e, ClassifyAPictureWithTheImageModel) {
  use_colour_taxonomy();
  testing::make_vision_tower(models());
  testing::make_text_tower(models());
  const std::string png = red_png().string();

  // Both towers and the colour taxonomy are present, so the image stage scores the picture.
  auto r = fenx({"classify", "--offline", "--compact", png});
  ASSERT_EQ(r.status, 0) << r.err;
  // 0.92 is the same ceiling the scoring tests show for a category that takes almost all of the
  // probability.
  EXPECT_NE(r.out.find(R"({"stage":"B-image","signal":"clip:reddish","score":0.92})"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(R"("img":"mobileclip2-s2@fp16-vision")"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(R"("primary":"reddish")"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(R"("warm")"), std::string::npos) << r.out;
  // The image embedding appears as a "vec:" reference, and the raw numbers are left out unless
  // --vectors is given.
  EXPECT_NE(r.out.find(R"("image":{"model":"mobileclip2-s2@fp16-vision","dim":3,"ref":"vec:)"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find(R"("vector")"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("image model unavailable"), std::string::npos) << r.err;
  // The first load embedded the prompts and kept them for the next command.
  EXPECT_TRUE(fs::exists(models() / "image-prompt-cache.json"));

  // With the text tower gone, this second run can only score through the prompt cache written by
  // the first run.
  fs::remove(models() / kTextTowerFile);
  // --no-image-tags drops the "warm" tag but keeps the category vote. --vectors adds the raw
  // embedding next to its reference.
  auto without_tags = fenx({"classify", "--offline", "--compact", "--no-image-tags", "--vectors", png});
  ASSERT_EQ(without_tags.status, 0) << without_tags.err;
  EXPECT_NE(without_tags.out.find(R"("signal":"clip:reddish")"), std::string::npos) << without_tags.out;
  EXPECT_EQ(without_tags.out.find(R"("warm")"), std::string::npos) << without_tags.out;
  EXPECT_NE(without_tags.out.find(R"("dim":3,"ref":"vec:)"), std::string::npos) << without_tags.out;
  EXPECT_NE(without_tags.out.find(R"("vector":[1.0,0.0,0.0])"), std::string::npos) << without_tags.out;
}

// The install a user gets from `models download`, with the built-in taxonomy
// (no taxonomy.json). Without a baked prompt bank the text tower belongs to
// it: status shows it missing, download fetches it, the first classify
// embeds the prompts and keeps them, and later runs need no tower.
TEST_F(ImageE2e, ADefaultInstallGetsTheTextTowerItsTaxonomyNeeds) {
  testsupport::TempDir certs;
  // Certificates for the local HTTPS server that stands in for the model host in the download
  // step.
  ASSERT_TRUE(testing::make_test_certificates(certs.path()));
  testing::link_onnxruntime(models());
  testing::make_text_model("gemma", models());
  testing::make_vision_tower(models());
  testing::plant_spec(models(), model_spec(kPpOcrModel));
  testing::plant_spec(models(), model_spec(kFallbackOcrModel));
  // The tower is made exactly as large as the spec's first file minimum, and the downloaded copy
  // is later checked against that same size.
  const uint64_t tower_size = model_spec(kImageTextTower).files.front().min_size;
  // Built in the home root rather than in models, so it can be served but is not installed.
  testing::make_text_tower(home_.path(), "rows", tower_size);
  const std::string png = red_png().string();
  const std::string tower_row =
      "  mobileclip2-s2-text      image-prompt-encoder             0.0 MB  MISSING  [Apple ASCL / MIT "
      "(open_clip)]\n";

  // Builds that carry a baked prompt bank take this short path and return. Everything after it
  // runs only in builds without one.
  if (!builtin_prompt_asset().empty()) {
    // The baked bank serves the built-in prompts: no tower row, no tower.
    EXPECT_EQ(fenx({"models", "status"}).out.find("mobileclip2-s2-text"), std::string::npos);
    auto r = fenx({"classify", "--offline", "--compact", "--no-ocr", png});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(R"("stage":"B-image")"), std::string::npos) << r.out;
    return;
  }

  auto status = fenx({"models", "status"});
  EXPECT_NE(status.out.find(tower_row), std::string::npos) << status.out;
  auto doctor = fenx({"doctor"});
  EXPECT_NE(doctor.out.find("  mobileclip2-s2-text      MISSING\n"), std::string::npos) << doctor.out;
  EXPECT_NE(doctor.out.find("run `fenx models download`"), std::string::npos) << doctor.out;

  // Before the download, classify still succeeds, but the image stage drops out with a warning.
  auto before = fenx({"classify", "--offline", "--compact", "--no-ocr", png});
  ASSERT_EQ(before.status, 0) << before.err;
  EXPECT_NE(
      before.err.find("warning: image model unavailable: mobileclip2-s2.text.onnx is absent. This build "
                      "has no baked prompt bank, so the built-in taxonomy's image prompts are embedded "
                      "once with it; run `fenx models download`\n"),
      std::string::npos)
      << before.err;
  // The warning does not mention taxonomy.json, because no custom taxonomy is in use.
  EXPECT_EQ(before.err.find("taxonomy.json"), std::string::npos) << before.err;
  EXPECT_EQ(before.out.find("B-image"), std::string::npos) << before.out;

  // The server answers for mobileclip2-s2.text.onnx with the tower file built in the home root.
  testing::HttpsTestServer server(certs.path(),
                                  {"mobileclip2-s2.text.onnx=@" + (home_.path() / kTextTowerFile).string()});
  ASSERT_TRUE(server.running());
  // These entries reach every fenx call from here on, pointing the download at the local server
  // and its certificate.
  env_["FENX_CA_BUNDLE"] = (certs.path() / "ca.pem").string();
  env_["FENX_MODEL_HOST"] = server.base();
  auto download = fenx({"models", "download"});
  ASSERT_EQ(download.status, 0) << download.err;
  EXPECT_NE(
      download.err.find("this build has no baked prompt bank \u2014 fetching the MobileCLIP2 text tower to "
                        "embed the built-in taxonomy's prompts once\ndownloading mobileclip2-s2.text.onnx "
                        "\u2026\n"),
      std::string::npos)
      << download.err;
  EXPECT_EQ(fs::file_size(models() / kTextTowerFile), tower_size);
  EXPECT_EQ(fenx({"models", "status"}).out.find("MISSING"), std::string::npos);

  // The first classify with the tower embeds the built-in prompts and must leave the prompt cache
  // behind.
  auto first = fenx({"classify", "--offline", "--compact", "--no-ocr", png});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err.find("image model unavailable"), std::string::npos) << first.err;
  EXPECT_NE(first.out.find(R"("stage":"B-image")"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find(R"("img":"mobileclip2-s2@fp16-vision")"), std::string::npos) << first.out;
  ASSERT_TRUE(fs::exists(models() / "image-prompt-cache.json"));

  // The prompts are kept: the next run scores the same without the tower.
  fs::remove(models() / kTextTowerFile);
  auto later = fenx({"classify", "--offline", "--compact", "--no-ocr", png});
  ASSERT_EQ(later.status, 0) << later.err;
  EXPECT_EQ(later.err.find("image model unavailable"), std::string::npos) << later.err;
  EXPECT_NE(later.out.find(R"("stage":"B-image")"), std::string::npos) << later.out;
}

// A model whose declarations a stage cannot serve leaves that stage out with
// a warning that says what does not fit; the item is still classified by
// the other stages.
TEST_F(ImageE2e, ModelsThatDoNotFitTheirStageAreLeftOutWithTheReason) {
  use_colour_taxonomy();
  testing::make_text_tower(models());
  // The "wide" vision tower, the pooled-only text model and the int32-mask decoder each declare a
  // shape or type that the warnings quote back.
  testing::make_vision_tower(models(), "wide");
  testing::make_text_model("bge", models(), "pooled_only");
  ASSERT_TRUE(testing::make_qwen_test_models(models(), {"--full-size", "--mask-int32"}));
  struct Case {
    std::vector<std::string> args;
    std::string warning;
    // Each case pairs a command with the exact warning for the stage that cannot load.
    std::string classified;  // what the other stages still put into the record
  };
  const std::vector<Case> cases = {
      {{"classify", "--offline", "--compact", "--no-ocr", red_png().string()},
       "warning: image model unavailable: " + (models() / "mobileclip2-s2.vision.onnx").string() +
           ": output `image_embeds` is declared float32 [1, 4]; the image stage needs float32 or float16 [1, "
           "3]\n",
       R"("source_kind":"image")"},
      {{"classify", "--offline", "--compact", "--no-ocr", "--text", "https://example.org/x"},
       "warning: text model unavailable: " + (models() / "bge-small-en-v1.5.int8.onnx").string() +
           ": output `pooler_output` is declared float32 [?, 384]; the text stage needs float32 or float16 "
           "[?, ?, ?]\n",
       R"("primary":"url")"},
      {{"classify", "--offline", "--compact", "--no-ocr", "--label", "--text", "https://example.org/x"},
       "warning: labeler unavailable: " + (models() / "qwen35-decoder-merged.q4f16.onnx").string() +
           ": input `attention_mask` is declared int32 [1, ?]; the labeler needs int64 [1, ?]\n",
       R"("primary":"url")"},
  };
  // Every command still exits 0 with a primary category, so one unfit model only removes its own
  // stage.
  for (const Case& c : cases) {
    auto r = fenx(c.args);
    ASSERT_EQ(r.status, 0) << c.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(R"("category":{"primary":")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.classified), std::string::npos) << r.out;
  }
}

// There is a vision tower but no text tower and no prompt cache, so the prompts cannot be embedded
// and the image stage is left out.
TEST_F(ImageE2e, ClassifyWarnsWhenTheImageStageCannotLoad) {
  use_colour_taxonomy();
  testing::make_vision_tower(models());
  auto r = fenx({"classify", "--offline", "--compact", red_png().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("warning: image model unavailable: mobileclip2-s2.text.onnx is absent."),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("B-image"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace fenx
