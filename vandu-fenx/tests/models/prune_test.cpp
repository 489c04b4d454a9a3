/*
 * Checks prune_models(folder, deep, dry_run), which returns PruneCandidate entries (name, reason,
 * bytes) and, unless dry_run is set, deletes them. Retired names are always listed with reason
 * "retired". Only in deep mode are fallback models listed as "redundant", and only once the
 * preferred model is complete; the text tower is listed too when no taxonomy wants it. dir_size
 * supplies folder sizes and counts a linked folder as the link itself, not its target.
 */
#include "models/prune.h"

#include <gtest/gtest.h>

#include "model_files.h"
#include "models/prompt_asset.h"
#include "temp_dir.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testing::plant_file;
using testing::plant_spec;

// Flattens each candidate to "name:reason:bytes", so order, reason and size compare in one vector
// equality.
std::vector<std::string> names_of(const std::vector<PruneCandidate>& list) {
  std::vector<std::string> names;
  for (const PruneCandidate& c : list)
    names.push_back(c.name + ":" + c.reason + ":" + std::to_string(c.bytes));
  return names;
}

// An empty folder and a missing folder both give an empty list, whatever the flags.
TEST(PruneModels, NothingToPruneInAnEmptyOrMissingFolder) {
  testsupport::TempDir dir;
  EXPECT_TRUE(prune_models(dir.path(), true, false).empty());
  EXPECT_TRUE(prune_models(dir.path() / "missing", true, true).empty());
}

// dml's size is summed recursively (3000 + 1000 = 4000). The order is fixed: dml comes after the
// florence2 files even though it sorts first by name.
TEST(PruneModels, RetiredEntriesInOrderWithSizesAndDryRunKeepsThem) {
  testsupport::TempDir dir;
  dir.write("dml/a.bin", std::string(3000, 'a'));
  dir.write("dml/sub/b.bin", std::string(1000, 'b'));
  dir.write("florence2-tokenizer.json", std::string(50, 'x'));
  dir.write("florence2-encoder.int8.onnx", std::string(20, 'x'));
  // A file still in use is never listed.
  dir.write("embeddinggemma-300m.int8.onnx", "in use");

  const std::vector<std::string> expected = {"florence2-encoder.int8.onnx:retired:20",
                                             "florence2-tokenizer.json:retired:50", "dml:retired:4000"};
  EXPECT_EQ(names_of(prune_models(dir.path(), false, true)), expected);
  EXPECT_TRUE(fs::exists(dir.path() / "dml/sub/b.bin"));
  EXPECT_TRUE(fs::exists(dir.path() / "florence2-tokenizer.json"));

  // A real run returns the same list as the dry run, deletes those entries, and a further run
  // finds nothing.
  EXPECT_EQ(names_of(prune_models(dir.path(), false, false)), expected);
  EXPECT_FALSE(fs::exists(dir.path() / "dml"));
  EXPECT_FALSE(fs::exists(dir.path() / "florence2-tokenizer.json"));
  EXPECT_TRUE(fs::exists(dir.path() / "embeddinggemma-300m.int8.onnx"));
  EXPECT_TRUE(prune_models(dir.path(), false, false).empty());
}

// A dml link to an outside folder is removed without following it, so the 5000 bytes at its target
// survive.
TEST(PruneModels, ALinkToAFolderIsRemovedAsALinkAndItsTargetIsKept) {
  testsupport::TempDir dir;
  testsupport::TempDir outside;
  outside.write("precious/data.bin", std::string(5000, 'p'));
  fs::create_directories(dir.path());
  fs::create_directory_symlink(outside.path() / "precious", dir.path() / "dml");

  std::vector<PruneCandidate> removed = prune_models(dir.path(), false, false);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].name, "dml");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "dml")));
  EXPECT_EQ(outside.read("precious/data.bin"), std::string(5000, 'p'));
}

TEST(PruneModels, DeepPruneRemovesFallbacksOnlyWhenThePreferredModelIsComplete) {
  testsupport::TempDir dir;
  plant_spec(dir.path(), model_spec(kFallbackImageModel));
  plant_spec(dir.path(), model_spec(kFallbackTextModel));
  // At 123 bytes the tower is incomplete, yet it can still be listed as redundant.
  plant_file(dir.path() / "mobileclip2-s2.text.onnx", 123);
  // Preferred models incomplete: only the text tower goes, when no taxonomy
  // wants it (a build without a baked prompt bank wants it for the built-in one).
  plant_spec(dir.path(), model_spec(kImageModel));
  // Cutting the tokenizer to 999,999 bytes leaves the preferred image model incomplete, so the
  // fallbacks must stay.
  plant_file(dir.path() / "mobileclip2-s2.tokenizer.json", 999'999);
  // With a baked prompt bank, the built-in taxonomy does not want the tower, so it goes with its
  // 123 bytes. Without one, nothing is listed.
  EXPECT_EQ(names_of(prune_models(dir.path(), true, true)),
            builtin_prompt_asset().empty()
                ? std::vector<std::string>{}
                : std::vector<std::string>{"mobileclip2-s2.text.onnx:redundant:123"});
  // Without --deep nothing of it is touched.
  EXPECT_TRUE(prune_models(dir.path(), false, false).empty());

  plant_spec(dir.path(), model_spec(kImageModel));
  plant_spec(dir.path(), model_spec(kTextModel));
  // Completing both preferred models makes the four fallback files redundant, each at its planted
  // minimum size. A user taxonomy.json now wants the tower, so the tower is kept.
  dir.write("taxonomy.json", "{}");
  EXPECT_EQ(names_of(prune_models(dir.path(), true, false)),
            (std::vector<std::string>{"clip-vit-base-patch32.int8.onnx:redundant:50000000",
                                      "clip-vit-base-patch32.tokenizer.json:redundant:500000",
                                      "bge-small-en-v1.5.int8.onnx:redundant:10000000",
                                      "bge-small-en-v1.5.tokenizer.json:redundant:100000"}));
  EXPECT_TRUE(fs::exists(dir.path() / "mobileclip2-s2.text.onnx"));
  EXPECT_FALSE(fs::exists(dir.path() / "bge-small-en-v1.5.int8.onnx"));
}

// Regular files add their sizes (10 + 20). The link adds its own size, which equals the length of
// its target path string, and the 10,000-byte target is not counted. A missing folder measures 0.
TEST(DirSize, CountsFilesBelowAndNotTheTargetsOfLinkedFolders) {
  testsupport::TempDir dir;
  testsupport::TempDir outside;
  outside.write("big.bin", std::string(10000, 'b'));
  dir.write("a.bin", std::string(10, 'a'));
  dir.write("sub/b.bin", std::string(20, 'b'));
  fs::create_directory_symlink(outside.path(), dir.path() / "link");
  uint64_t link_size = outside.path().string().size();
  EXPECT_EQ(dir_size(dir.path()), 30u + link_size);
  EXPECT_EQ(dir_size(dir.path() / "missing"), 0u);
}

}  // namespace
}  // namespace fenx
