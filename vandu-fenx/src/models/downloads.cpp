/*
 * Fetches onnxruntime and model files into one folder, skipping whatever is already complete. Each
 * step writes a notice to the log and flushes it before a transfer starts, then returns the first
 * failing Status unchanged. first_run_download fetches the runtime and core models when any model
 * is incomplete. It adds the text tower when needs_text_tower asks for it, and fetches the labeler
 * only when asked.
 */
#include "models/downloads.h"

#include <system_error>

#include "models/model_status.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUserTaxonomyTowerNotice =
    "custom taxonomy.json detected \u2014 fetching the MobileCLIP2 text tower to embed its prompts\n";
constexpr std::string_view kBuiltinTaxonomyTowerNotice =
    "this build has no baked prompt bank \u2014 fetching the MobileCLIP2 text tower to embed the built-in "
    "taxonomy's prompts once\n";

Status create_folder(const fs::path& folder) {
  std::error_code ec;
  // create_directories succeeds when the folder already exists, and the error names the path.
  fs::create_directories(folder, ec);
  if (ec) return make_error("create " + folder.string() + ": " + ec.message());
  return {};
}

Status download(const std::string& url, const fs::path& destination, uint64_t min_size,
                std::optional<std::string_view> digest, std::ostream& log) {
  // Any failure from http_download is prefixed with the URL; min_size and digest are passed
  // through unchanged.
  Status status = http_download(url, destination, min_size, digest, log);
  if (!status) return make_error("download " + url + ": " + status.error());
  return {};
}

}  // namespace

Status fetch_onnxruntime(const fs::path& folder, std::ostream& log) {
  // An existing runtime means no folder is created and nothing is downloaded.
  if (onnxruntime_present(folder)) return {};
  if (Status created = create_folder(folder); !created) return created;
  log << "downloading onnxruntime " << kOnnxRuntimeVersion << " \u2026\n";
  log.flush();
  const std::string url = model_base_url() + "/" + std::string(kOnnxRuntimeLibrary);
  const fs::path library = folder / kOnnxRuntimeLibrary;
  // Only the runtime is fetched with an expected digest; fetch_model passes none and relies on
  // min_size.
  if (Status fetched = download(url, library, kOnnxRuntimeDownloadMin, kOnnxRuntimeSha256, log); !fetched)
    return fetched;
  // Even after a successful download the file must be larger than kOnnxRuntimeUsableAbove, and a
  // size that cannot be read also counts as failure.
  auto size = file_size_of(library);
  if (!size || *size <= kOnnxRuntimeUsableAbove)
    return make_error("onnxruntime download did not produce " + std::string(kOnnxRuntimeLibrary));
  log << "  onnxruntime ready.\n";
  log.flush();
  return {};
}

Status fetch_model(const fs::path& folder, const ModelSpec& spec, std::ostream& log) {
  if (Status created = create_folder(folder); !created) return created;
  for (const ModelFile& file : spec.files) {
    // Files that are already complete are skipped, so a rerun after a failure fetches only what is
    // still missing, in spec order, and stops at the first failure.
    if (file_complete(folder, file)) continue;
    log << "downloading " << file.name << " \u2026\n";
    log.flush();
    if (Status fetched = download(file.url, folder / file.name, file.min_size, std::nullopt, log); !fetched)
      return fetched;
  }
  return {};
}

Status download_core_models(const fs::path& folder, std::ostream& log) {
  if (Status runtime = fetch_onnxruntime(folder, log); !runtime) return runtime;
  for (const ModelSpec& spec : core_model_specs())
    if (Status fetched = fetch_model(folder, spec, log); !fetched) return fetched;
  if (needs_text_tower(folder)) {
    std::error_code ec;
    // fs::exists with an error_code does not throw; an error reads as false and picks the built-in
    // notice.
    log << (fs::exists(folder / kUserTaxonomyFile, ec) ? kUserTaxonomyTowerNotice
                                                       : kBuiltinTaxonomyTowerNotice);
    log.flush();
    if (Status fetched = fetch_model(folder, model_spec(kImageTextTower), log); !fetched) return fetched;
  }
  return {};
}

Status download_labeler(const fs::path& folder, std::ostream& log) {
  if (Status runtime = fetch_onnxruntime(folder, log); !runtime) return runtime;
  return fetch_model(folder, model_spec(kLabelerModel), log);
}

Status first_run_download(const fs::path& folder, bool with_label, std::ostream& log) {
  size_t incomplete = 0;
  // The count only shapes the message, because download_core_models itself skips complete files.
  for (const ModelStatus& row : model_status_rows(folder))
    if (!row.complete) ++incomplete;
  if (incomplete > 0) {
    log << "first run: downloading " << incomplete << " model(s) to " << folder.string()
        << " (one-time, ~750 MB total; use --offline to skip)\n";
    log.flush();
    if (Status core = download_core_models(folder, log); !core) return core;
  }
  // The labeler is checked on its own, so it is fetched even when every core model is already
  // complete.
  if (with_label && !labeler_status(folder).complete) {
    log << "--label: downloading the Qwen3.5 labeler (~666 MB, one-time)\n";
    log.flush();
    if (Status labeler = download_labeler(folder, log); !labeler) return labeler;
  }
  return {};
}

}  // namespace fenx
