/*
 * Removes entries from the models folder and reports each one with its reason and size.
 * prune_models gives a Pruner the fixed list of retired names. When deep, it also gives the files
 * of each fallback model whose preferred model is complete, and the text tower file when the
 * taxonomy does not need it. The Pruner measures each entry before removing it and collects the
 * results in call order. A dry run removes nothing but builds the same list.
 */
#include "models/prune.h"

#include <string_view>
#include <system_error>

#include <sys/stat.h>

#include "models/registry.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

// Names from earlier folder layouts, all pruned as "retired"; each is handled whether it turns out
// to be a file, a folder or a link, and a missing one is skipped.
constexpr std::string_view kRetiredFiles[] = {
    "florence2-decoder-merged.int8.onnx",
    "florence2-encoder.int8.onnx",
    "florence2-embed-tokens.int8.onnx",
    "florence2-vision-encoder.q4f16.onnx",
    "florence2-vision-encoder.fp16.onnx",
    "florence2-tokenizer.json",
    "dml",
};
constexpr std::string_view kRetired = "retired";
constexpr std::string_view kRedundant = "redundant";

// The size a listing reports for a link itself (the length of its target).
uint64_t link_own_size(const fs::path& path) {
  // lstat does not follow the link, so the size is the link's own; a failed call counts as 0
  // bytes.
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return static_cast<uint64_t>(info.st_size);
}

class Pruner {
 public:
  Pruner(const fs::path& folder, bool dry_run) : folder_(folder), dry_run_(dry_run) {}

  // Measures the entry before removing it, since afterwards there is nothing to measure. An entry
  // that is missing, cannot be inspected or fails to be removed is not recorded, so the report
  // lists only what went or, in a dry run, would go.
  void prune(std::string_view name, std::string_view reason) {
    fs::path path = folder_ / name;
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder takes the non-folder branch and
    // is removed as a link, leaving its target's contents alone.
    fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) return;
    uint64_t bytes = 0;
    if (fs::is_directory(status)) {
      bytes = dir_size(path);
      // remove_all signals failure either by returning the all-ones count or through ec; either
      // way the entry is left out of the report.
      if (!dry_run_ && (fs::remove_all(path, ec) == static_cast<std::uintmax_t>(-1) || ec)) return;
    } else {
      // A plain file, or a link (to a file or a folder) measured as a link.
      bytes = fs::is_symlink(status) ? link_size(path) : fs::file_size(path, ec);
      if (ec) bytes = 0;
      if (!dry_run_ && (!fs::remove(path, ec) || ec)) return;
    }
    found_.push_back({std::string(name), std::string(reason), bytes});
  }

  std::vector<PruneCandidate> take() { return std::move(found_); }

 private:
  // A link to a file measures as that file; a link to anything else as itself.
  static uint64_t link_size(const fs::path& path) {
    std::error_code ec;
    // is_regular_file follows the link; a dangling link or a link to a folder falls back to the
    // link's own size.
    if (!fs::is_regular_file(path, ec)) return link_own_size(path);
    uint64_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
  }

  fs::path folder_;
  bool dry_run_;
  std::vector<PruneCandidate> found_;
};

}  // namespace

std::vector<PruneCandidate> prune_models(const fs::path& folder, bool deep, bool dry_run) {
  Pruner pruner(folder, dry_run);
  for (std::string_view name : kRetiredFiles) pruner.prune(name, kRetired);
  if (deep) {
    // Fallback files count as redundant only when the preferred model is complete, because
    // text_model_spec and image_model_spec pick the fallback otherwise.
    if (spec_present(folder, model_spec(kImageModel)))
      for (const ModelFile& file : model_spec(kFallbackImageModel).files) pruner.prune(file.name, kRedundant);
    if (spec_present(folder, model_spec(kTextModel)))
      for (const ModelFile& file : model_spec(kFallbackTextModel).files) pruner.prune(file.name, kRedundant);
    // Without a baked prompt bank even the built-in taxonomy needs the tower.
    if (!text_tower_wanted(folder)) pruner.prune(kTextTowerFile, kRedundant);
  }
  return pruner.take();
}

// Walks the folder recursively without following links. An error opening it gives 0, an error
// while advancing stops the walk with the total so far, and an entry that cannot be inspected is
// skipped.
uint64_t dir_size(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  uint64_t total = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& entry = *it;
    std::error_code entry_ec;
    fs::file_status status = entry.symlink_status(entry_ec);
    if (entry_ec) continue;
    if (fs::is_directory(status)) {
      total += dir_size(entry.path());
    } else if (fs::is_symlink(status)) {
      // A link counts as its own size here even when it points to a file, unlike Pruner's
      // link_size.
      total += link_own_size(entry.path());
    } else {
      uint64_t size = entry.file_size(entry_ec);
      if (!entry_ec) total += size;
    }
  }
  return total;
}

}  // namespace fenx
