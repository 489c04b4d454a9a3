// Runs `fenx models …` as a user would and checks the exact output.
#include <gtest/gtest.h>

#include <sstream>

#include "https_server.h"
#include "model_files.h"
#include "models/prompt_asset.h"
#include "run_program.h"
#include "temp_dir.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testsupport::ProgramResult;
using testsupport::ProgramRun;
using testsupport::TempDir;

// Runs the built fenx executable with HOME and VANDU_FENX_HOME both set to a fresh temporary
// directory, so the model cache is always home_/models and each test starts empty.
class ModelsCommandTest : public ::testing::Test {
 protected:
  ProgramResult fenx(const std::vector<std::string>& args, const std::string& exe = FENX_EXE) {
    ProgramRun run;
    run.executable = exe;
    run.args = args;
    run.feed_stdin = false;
    run.env["HOME"] = home_.path().string();
    run.env["VANDU_FENX_HOME"] = home_.path().string();
    // Clears ORT_DYLIB_PATH for the child. The onnx_runtime tests show this variable outranks the
    // models folder, so a value inherited from the test's environment would change which library
    // is picked.
    run.env["ORT_DYLIB_PATH"] = std::nullopt;
    // Test-specific entries are applied last, so they can replace the defaults above. For example,
    // PathPrintsTheFolderWithoutCreatingIt sets VANDU_FENX_HOME to an empty string.
    for (const auto& [name, value] : env_) run.env[name] = value;
    return run_program(run);
  }

  TempDir home_;
  // home_ is declared before models_, so home_ is built first and models_ can use its path;
  // reordering these members would break that.
  fs::path models_ = home_.path() / "models";
  std::map<std::string, std::optional<std::string>> env_;
};

// Rows for a folder holding nothing: the runtime first, then the four core entries, each at 0.0 MB
// and MISSING.
const char* const kEmptyStatusRows =
    "  onnxruntime-1.24.2       inference-runtime                0.0 MB  MISSING  [MIT]\n"
    "  embeddinggemma-300m      text-embedding                   0.0 MB  MISSING  [Gemma]\n"
    "  mobileclip2-s2           image-zeroshot                   0.0 MB  MISSING  [Apple ASCL / MIT "
    "(open_clip)]\n"
    "  ppocrv6-mobile           ocr                              0.0 MB  MISSING  [Apache-2.0 (PaddleOCR)]\n"
    "  tesseract-eng            ocr                              0.0 MB  MISSING  [Apache-2.0 (Tesseract)]\n";
// Shown while the taxonomy in force needs its prompts embedded.
const char* const kTextTowerRow =
    "  mobileclip2-s2-text      image-prompt-encoder             0.0 MB  MISSING  [Apple ASCL / MIT "
    "(open_clip)]\n";
// The labeler is listed last and shows "optional" rather than MISSING when it is absent.
const char* const kLabelerRow =
    "  qwen3.5-0.8b             vision-language (labeling)       0.0 MB  optional  [Apache-2.0]\n";

// Status on a folder that does not exist yet must exit 0 and must not create the folder.
TEST_F(ModelsCommandTest, StatusOfAMissingFolderWritesNothing) {
  ProgramResult r = fenx({"models", "status"});
  EXPECT_EQ(r.status, 0);
  // The text tower row sits between the core rows and the labeler, and appears only in a build
  // with no baked prompt asset.
  EXPECT_EQ(r.out, "model cache: " + models_.string() + "\n" + kEmptyStatusRows +
                       (builtin_prompt_asset().empty() ? kTextTowerRow : "") + kLabelerRow);
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(models_));
}

TEST_F(ModelsCommandTest, StatusShowsPartialSizesAndTheLibraryBesideTheExecutable) {
  // A runtime of exactly 1,000,000 bytes in the folder is not enough; the copy
  // beside the executable is then measured and used.
  testing::plant_file(models_ / "libonnxruntime.so.1", 1'000'000);
  // A single 5,000,000-byte detector file still counts toward ppocrv6-mobile's size, shown as "5.0
  // MB" while the entry stays MISSING.
  testing::plant_file(models_ / "ppocrv6-det.onnx", 5'000'000);
  // Every labeler file is planted at exactly its minimum, so its row shows the sum of those
  // minimums (654.2 MB) and "present".
  testing::plant_spec(models_, model_spec(kLabelerModel));
  TempDir install;
  const fs::path exe = install.path() / "fenx";
  // The executable is copied into an empty folder with the owner execute bit, so a runtime library
  // can later be placed beside it.
  fs::copy_file(FENX_EXE, exe);
  fs::permissions(exe, fs::perms::owner_exec, fs::perm_options::add);

  // Runs the original executable, so only the folder copy is measured. That copy is exactly
  // 1,000,000 bytes, shown as 1.0 MB but MISSING because the runtime must be larger than one
  // million bytes.
  ProgramResult folder_only = fenx({"models", "status"});
  EXPECT_NE(folder_only.out.find(
                "  onnxruntime-1.24.2       inference-runtime                1.0 MB  MISSING  [MIT]\n"),
            std::string::npos)
      << folder_only.out;
  EXPECT_NE(
      folder_only.out.find("  ppocrv6-mobile           ocr                              5.0 MB  MISSING"),
      std::string::npos)
      << folder_only.out;
  EXPECT_NE(
      folder_only.out.find("  qwen3.5-0.8b             vision-language (labeling)     654.2 MB  present  "
                           "[Apache-2.0]\n"),
      std::string::npos)
      << folder_only.out;

  // With a 2,500,000-byte copy beside the copied executable, that copy is the one measured (2.5
  // MB, present). The 1.0 MB folder copy is no longer shown.
  testing::plant_file(install.path() / "libonnxruntime.so.1", 2'500'000);
  ProgramResult beside = fenx({"models", "status"}, exe.string());
  EXPECT_NE(
      beside.out.find("  onnxruntime-1.24.2       inference-runtime                2.5 MB  present  [MIT]\n"),
      std::string::npos)
      << beside.out;
}

TEST_F(ModelsCommandTest, PathPrintsTheFolderWithoutCreatingIt) {
  ProgramResult r = fenx({"models", "path"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, models_.string() + "\n");
  EXPECT_FALSE(fs::exists(models_));
  // An empty VANDU_FENX_HOME makes the cache the relative path "models".
  env_["VANDU_FENX_HOME"] = "";
  EXPECT_EQ(fenx({"models", "path"}).out, "models\n");
}

TEST_F(ModelsCommandTest, PruneReportsInTextAndJson) {
  // On an empty cache, the text form names the folder. The JSON form has dry_run false, zero freed
  // bytes and an empty removed list, with keys in alphabetical order.
  ProgramResult nothing = fenx({"models", "prune"});
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.out, "nothing to prune (" + models_.string() + ")\n");
  EXPECT_EQ(fenx({"models", "prune", "--json"}).out,
            "{\"dry_run\":false,\"freed_bytes\":0,\"removed\":[]}\n");

  // The retired dml folder totals 160,000 + 100,000 = 260,000 bytes, shown as 0.3 MB; adding the
  // 2,000,000-byte tokenizer gives 2,260,000, shown as 2.3 MB.
  testing::plant_file(models_ / "dml" / "a.bin", 160'000);
  testing::plant_file(models_ / "dml" / "b" / "c.bin", 100'000);
  testing::plant_file(models_ / "florence2-tokenizer.json", 2'000'000);
  ProgramResult dry = fenx({"models", "prune", "--dry-run"});
  EXPECT_EQ(dry.status, 0);
  // florence2-tokenizer.json is listed before dml, and the dry run words each line "would remove"
  // and ends with "reclaimable".
  EXPECT_EQ(dry.out,
            "  would remove florence2-tokenizer.json                    2.0 MB  [retired]\n"
            "  would remove dml                                         0.3 MB  [retired]\n"
            "2.3 MB reclaimable\n");
  EXPECT_TRUE(fs::exists(models_ / "dml" / "b" / "c.bin"));
  // The JSON form carries exact byte counts (2260000 = 2000000 + 260000), so the rounding of the
  // text form can be checked against them.
  EXPECT_EQ(
      fenx({"models", "prune", "--dry-run", "--json"}).out,
      "{\"dry_run\":true,\"freed_bytes\":2260000,\"removed\":[{\"bytes\":2000000,\"name\":"
      "\"florence2-tokenizer.json\",\"reason\":\"retired\"},{\"bytes\":260000,\"name\":\"dml\",\"reason\":"
      "\"retired\"}]}\n");

  // The same list as the dry run, now worded "removed" and ending with "freed".
  ProgramResult real = fenx({"models", "prune"});
  EXPECT_EQ(real.out,
            "  removed florence2-tokenizer.json                    2.0 MB  [retired]\n"
            "  removed dml                                         0.3 MB  [retired]\n"
            "2.3 MB freed\n");
  EXPECT_FALSE(fs::exists(models_ / "dml"));
}

// A dml entry that is a symlink to an outside folder is removed as a link, and the 4096-byte file
// at its target stays untouched.
TEST_F(ModelsCommandTest, PruneRemovesALinkedDmlFolderAsALink) {
  TempDir outside;
  testing::plant_file(outside.path() / "keep.bin", 4096);
  fs::create_directories(models_);
  fs::create_directory_symlink(outside.path(), models_ / "dml");
  ProgramResult r = fenx({"models", "prune", "--json"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\"name\":\"dml\""), std::string::npos) << r.out;
  // symlink_status looks at the link itself, so a dangling link left behind would still count as
  // existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(models_ / "dml")));
  EXPECT_EQ(fs::file_size(outside.path() / "keep.bin"), 4096u);
}

// Adds a local HTTPS server for download tests. SetUp makes the certificates, and serve must be
// called before any download so the child trusts ca.pem and takes its files from the server's base
// address.
class ModelsDownloadTest : public ModelsCommandTest {
 protected:
  void SetUp() override { ASSERT_TRUE(testing::make_test_certificates(certs_.path())); }

  void serve(const std::vector<std::string>& files) {
    server_ = std::make_unique<testing::HttpsTestServer>(certs_.path(), files);
    ASSERT_TRUE(server_->running());
    env_["FENX_CA_BUNDLE"] = (certs_.path() / "ca.pem").string();
    env_["FENX_MODEL_HOST"] = server_->base();
  }

  TempDir certs_;
  std::unique_ptr<testing::HttpsTestServer> server_;
};

// Keeps only lines that do not start with two spaces, plus the exact "  onnxruntime ready." line.
// The comparison then ignores indented progress lines such as "  done (1.0 MB)".
std::vector<std::string> notice_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("  ", 0) != 0 || line == "  onnxruntime ready.") lines.push_back(line);
  return lines;
}

// Only the small files are served. The large ones are already complete on disk, so the download
// skips them and fetches just the five served model files after the runtime.
TEST_F(ModelsDownloadTest, FillsTheFolderAndASecondRunOnlyConfirms) {
  serve({std::string("libonnxruntime.so.1=@") + ORT_TEST_LIBRARY, "embeddinggemma-300m.int8.onnx=400000",
         "mobileclip2-s2.tokenizer.json=1000000", "ppocrv6-det.onnx=5000000", "ppocrv6-keys.txt=50000",
         "eng.traineddata=1000000"});
  // The largest files are planted sparse at their minimum sizes, so that the
  // test does not move hundreds of megabytes.
  for (const auto& [name, size] :
       std::vector<std::pair<std::string, uint64_t>>{{"model_quantized.onnx_data", 250'000'000},
                                                     {"embeddinggemma-300m.tokenizer.json", 10'000'000},
                                                     {"mobileclip2-s2.vision.onnx", 60'000'000},
                                                     {"ppocrv6-rec.onnx", 15'000'000},
                                                     {"mobileclip2-s2.text.onnx", 200'000'000}})
    testing::plant_file(models_ / name, size);

  ProgramResult first = fenx({"models", "download"});
  EXPECT_EQ(first.status, 0) << first.err;
  // All progress goes to stderr and stdout stays empty.
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(
      notice_lines(first.err),
      (std::vector<std::string>{"model cache: " + models_.string(), "downloading onnxruntime 1.24.2 \u2026",
                                "  onnxruntime ready.", "downloading embeddinggemma-300m.int8.onnx \u2026",
                                "downloading mobileclip2-s2.tokenizer.json \u2026",
                                "downloading ppocrv6-det.onnx \u2026", "downloading ppocrv6-keys.txt \u2026",
                                "downloading eng.traineddata \u2026", "all models present."}));
  // A 1,000,000-byte file reports "done (1.0 MB)" on an indented line, which notice_lines filtered
  // out above.
  EXPECT_NE(first.err.find("  done (1.0 MB)\n"), std::string::npos);
  EXPECT_EQ(fs::file_size(models_ / "libonnxruntime.so.1"), 35'066'072u);

  // With everything present, the second run prints only the cache line and "all models present.",
  // and downloads nothing.
  ProgramResult second = fenx({"models", "download"});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "model cache: " + models_.string() + "\nall models present.\n");

  ProgramResult status = fenx({"models", "status"});
  EXPECT_EQ(status.out.find("MISSING"), std::string::npos) << status.out;
}

// With nothing served, the runtime download comes first and gets a 404. The command exits 1 at
// once, so the labeler asked for by --label is never tried. The error line shows the full URL
// under /vandu-fenx/v1/.
TEST_F(ModelsDownloadTest, AFailedCoreDownloadEndsTheCommandBeforeTheLabeler) {
  serve({});
  ProgramResult r = fenx({"models", "download", "--label"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "model cache: " + models_.string() +
                       "\ndownloading onnxruntime 1.24.2 \u2026\nerror: download " +
                       server_->url("/vandu-fenx/v1/libonnxruntime.so.1") + ": http status: 404\n");
}

}  // namespace
}  // namespace fenx
