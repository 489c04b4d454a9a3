#pragma once
// The process-wide binding of ONNX Runtime. The library is found and bound
// once, by the first caller; the outcome (bound, or an error text) is kept
// until the process ends and is never retried.
#include <filesystem>
#include <optional>
#include <string>

#include "models/onnx_runtime_api.h"
#include "util/result.h"

namespace fenx {

// Binds the library under a once-only guard. The models folder of the first
// call decides which library is tried; later folders are ignored.
void load_onnxruntime(const std::filesystem::path& models_folder);

// Nothing when ONNX Runtime is bound, else the outcome's error text. Binds
// first when no call has done so yet.
std::optional<std::string> onnxruntime_error(const std::filesystem::path& models_folder);

// The library that binding would try: ORT_DYLIB_PATH when set (as given),
// else the models folder's copy when it exists, else a usable copy beside
// the executable, else the models folder's path.
std::filesystem::path onnxruntime_candidate_path(const std::filesystem::path& models_folder);

namespace ort {

// The API table, or null when no library is bound (or binding failed).
const OrtApi* api();

// The shared environment, created with the ORT_LOG level on first use and
// kept for the rest of the process. Requires a bound library.
Result<OrtEnv*> environment();

// The message of a failed call, releasing the status; nothing on success.
std::optional<std::string> take_error(OrtStatus* status);

// ORT_LOG's level: verbose, info, warning, fatal; anything else is error.
int log_level_from(const std::optional<std::string>& ort_log);

}  // namespace ort

}  // namespace fenx
