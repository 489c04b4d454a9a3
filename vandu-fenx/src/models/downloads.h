#pragma once
// The download sequences that fill the models folder: ONNX Runtime first,
// then the models, each file skipped when already complete. Notices and
// progress go to `log` (standard error in the program); the first error ends
// the sequence and whatever was fetched before it stays.
#include <filesystem>
#include <ostream>

#include "models/http_download.h"
#include "models/registry.h"
#include "util/result.h"

namespace fenx {

// The runtime, the four core models, and the image text tower when a user
// taxonomy needs it.
Status download_core_models(const std::filesystem::path& folder, std::ostream& log);
// The runtime and the labeler model.
Status download_labeler(const std::filesystem::path& folder, std::ostream& log);
// Nothing when a usable library is present; else the library, checked
// against its pinned digest.
Status fetch_onnxruntime(const std::filesystem::path& folder, std::ostream& log);
// Every file of the entry that is not yet complete.
Status fetch_model(const std::filesystem::path& folder, const ModelSpec& spec, std::ostream& log);

// What a classifying command fetches before its first run: the core models
// when any status row is incomplete, then (with `with_label`) the labeler
// when it is incomplete, each announced by its one-time notice.
Status first_run_download(const std::filesystem::path& folder, bool with_label, std::ostream& log);

}  // namespace fenx
