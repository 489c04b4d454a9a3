/*
 * Runs the label command: it makes sure the labeler model is present in the models folder,
 * downloading it unless offline, then loads it and passes every input to label_items. A failed
 * download ends the command before any input is read, so nothing is printed.
 */
#include <algorithm>
#include <iostream>

#include "bin/commands.h"
#include "bin/label_items.h"
#include "models/downloads.h"
#include "models/model_status.h"
#include "models/models_dir.h"

namespace fenx {

namespace {

constexpr const char* kLabelerMissingOffline =
    "labeler model not downloaded (drop --offline, or run `fenx models download --label`)";
constexpr const char* kLabelerDownloadNotice = "downloading the Qwen3.5 labeler (~666 MB, one-time)";

}  // namespace

Status label_command(LabelArgs args) {
  const std::filesystem::path folder = models_dir();
  if (!labeler_status(folder).complete) {
    // When offline, an incomplete labeler is an error rather than a trigger for a download.
    if (args.offline) return make_error(kLabelerMissingOffline);
    std::cerr << kLabelerDownloadNotice << "\n";
    if (Status s = download_labeler(folder, std::cerr); !s) return s;
  }
  // The vision encoder is loaded only when some input needs it.
  const bool with_vision = std::any_of(args.paths.begin(), args.paths.end(), path_is_image);
  auto labeler = load_labeler(folder, with_vision);
  if (!labeler.ok()) return std::move(labeler).take_error();
  return label_items(args, *labeler.value(), LabelStreams{});
}

}  // namespace fenx
