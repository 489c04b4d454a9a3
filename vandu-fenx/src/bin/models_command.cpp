/*
 * Carries out the models subcommands (download, status, path and prune), each working on the
 * folder that models_dir returns. models_command picks one by the variant's alternative, and any
 * type other than the first three goes to prune. Status and prune print aligned table rows to
 * standard output, while download reports progress on standard error. Prune can instead emit one
 * compact JSON object.
 */
#include <cstdio>
#include <iostream>
#include <string>

#include "bin/commands.h"
#include "json/json_writer.h"
#include "models/downloads.h"
#include "models/http_download.h"
#include "models/model_status.h"
#include "models/models_dir.h"
#include "models/prune.h"
#include "platform/files.h"
#include "util/unicode_space.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

constexpr size_t kNameWidth = 24;
constexpr size_t kRoleWidth = 26;
constexpr size_t kSizeWidth = 9;
constexpr size_t kPruneNameWidth = 38;
constexpr size_t kPruneSizeWidth = 8;

// Minimum widths count characters; longer values are printed whole.
std::string pad_right(std::string_view text, size_t width) {
  std::string out(text);
  // Counting scalars rather than bytes keeps columns aligned for non-ASCII names: a 3-byte
  // character counts as one.
  size_t count = scalar_count(text);
  if (count < width) out.append(width - count, ' ');
  return out;
}

std::string pad_left(std::string_view text, size_t width) {
  size_t count = scalar_count(text);
  // Right-aligns sizes: a 4-character value with width 9 gets five spaces before it.
  return count < width ? std::string(width - count, ' ') + std::string(text) : std::string(text);
}

void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Each row is two spaces, the name padded to 24, the role padded to 26, the size right-aligned in
// 9 followed by " MB", then the state word and the licence in brackets.
std::string status_line(const ModelStatus& row, std::string_view state) {
  return "  " + pad_right(row.name, kNameWidth) + " " + pad_right(row.role, kRoleWidth) + " " +
         pad_left(megabytes(row.bytes), kSizeWidth) + " MB  " + std::string(state) + "  [" + row.licence +
         "]\n";
}

Status download(const ModelsDownload& args) {
  const fs::path folder = models_dir();
  std::cerr << "model cache: " << display_path(folder) << "\n";
  // Core models come first; the labeler is fetched only with --label and only after the core
  // download succeeded.
  if (Status core = download_core_models(folder, std::cerr); !core) return core;
  if (args.label)
    if (Status labeler = download_labeler(folder, std::cerr); !labeler) return labeler;
  std::cerr << "all models present.\n";
  return {};
}

Status status() {
  const fs::path folder = models_dir();
  print("model cache: " + display_path(folder) + "\n");
  for (const ModelStatus& row : model_status_rows(folder))
    print(status_line(row, row.complete ? "present" : "MISSING"));
  ModelStatus labeler = labeler_status(folder);
  // The labeler gets its own row after the core models, and when absent it reads "optional" rather
  // than "MISSING".
  print(status_line(labeler, labeler.complete ? "present" : "optional"));
  return {};
}

Status path() {
  print(display_path(models_dir()) + "\n");
  return {};
}

std::string prune_json(const std::vector<PruneCandidate>& removed, bool dry_run, uint64_t freed) {
  JsonEmitter json(JsonLayout::compact);
  json.begin_object();
  json.key("dry_run");
  json.bool_value(dry_run);
  json.key("freed_bytes");
  json.u64_value(freed);
  json.key("removed");
  json.begin_array();
  for (const PruneCandidate& entry : removed) {
    json.begin_object();
    json.key("bytes");
    json.u64_value(entry.bytes);
    json.key("name");
    json.string_value(entry.name);
    json.key("reason");
    json.string_value(entry.reason);
    json.end_object();
  }
  json.end_array();
  json.end_object();
  return json.take();
}

Status prune(const PruneArgs& args) {
  const fs::path folder = models_dir();
  std::vector<PruneCandidate> removed = prune_models(folder, args.deep, args.dry_run);
  uint64_t freed = 0;
  // freed sums every returned candidate, so in a dry run it is what would be freed. For example,
  // candidates of 300 and 200 bytes give 500.
  for (const PruneCandidate& entry : removed) freed += entry.bytes;
  // JSON output is printed even when nothing was removed, with an empty removed array.
  if (args.json) {
    print(prune_json(removed, args.dry_run, freed) + "\n");
    return {};
  }
  if (removed.empty()) {
    print("nothing to prune (" + display_path(folder) + ")\n");
    return {};
  }
  const std::string verb = args.dry_run ? "would remove" : "removed";
  for (const PruneCandidate& entry : removed)
    print("  " + verb + " " + pad_right(entry.name, kPruneNameWidth) + " " +
          pad_left(megabytes(entry.bytes), kPruneSizeWidth) + " MB  [" + entry.reason + "]\n");
  print(megabytes(freed) + " MB" + (args.dry_run ? " reclaimable" : " freed") + "\n");
  return {};
}

}  // namespace

Status models_command(ModelsCommand command) {
  return std::visit(
      [](auto& sub) -> Status {
        using T = std::decay_t<decltype(sub)>;
        // Any alternative not matched by these branches goes to prune(sub).
        if constexpr (std::is_same_v<T, ModelsDownload>)
          return download(sub);
        else if constexpr (std::is_same_v<T, ModelsStatus>)
          return status();
        else if constexpr (std::is_same_v<T, ModelsPath>)
          return path();
        else
          return prune(sub);
      },
      command);
}

}  // namespace fenx
