/*
 * Binds ONNX Runtime at run time and keeps the outcome for the whole process. bind_library picks a
 * candidate path, opens the library, looks up OrtGetApiBase, requires minor version 24 or later
 * and fetches the API table. One Binding object holds that outcome and the shared environment,
 * each behind its own once_flag, so each is tried once and a failure's text is kept.
 * load_onnxruntime must bind the library before ort::api(), take_error or environment() can do
 * anything useful.
 */
#include "models/onnx_runtime.h"

#include <charconv>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <system_error>

#include "models/registry.h"
#include "platform/dynamic_library.h"
#include "platform/process.h"
#include "util/unicode_space.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

// A wrong slot would call the wrong function: pin the offsets of a few.
constexpr size_t slot_offset(size_t index) { return index * sizeof(void*); }
// The table is reached only through these offsets, so one slot added or dropped in the header
// shifts every later function; with 8-byte pointers, slot 2 (GetErrorMessage) must sit at byte 16.
static_assert(offsetof(ort::OrtApi, GetErrorMessage) == slot_offset(2));
static_assert(offsetof(ort::OrtApi, CreateSession) == slot_offset(7));
static_assert(offsetof(ort::OrtApi, Run) == slot_offset(9));
static_assert(offsetof(ort::OrtApi, SetIntraOpNumThreads) == slot_offset(24));
static_assert(offsetof(ort::OrtApi, SessionGetInputName) == slot_offset(36));
static_assert(offsetof(ort::OrtApi, CreateTensorWithDataAsOrtValue) == slot_offset(49));
static_assert(offsetof(ort::OrtApi, GetTensorElementType) == slot_offset(60));
static_assert(offsetof(ort::OrtApi, GetValueType) == slot_offset(67));
static_assert(offsetof(ort::OrtApi, CreateCpuMemoryInfo) == slot_offset(69));
static_assert(offsetof(ort::OrtApi, GetAllocatorWithDefaultOptions) == slot_offset(78));
static_assert(offsetof(ort::OrtApi, ReleaseEnv) == slot_offset(92));
static_assert(offsetof(ort::OrtApi, ReleaseSessionOptions) == slot_offset(100));
static_assert(offsetof(ort::OrtApi, AddSessionConfigEntry) == slot_offset(130));

// Only the minor component is compared: "1.23.1" is refused and "1.24.0" accepted.
constexpr unsigned kLowestMinorVersion = 24;
constexpr const char* kApiBaseSymbol = "OrtGetApiBase";
constexpr const char* kLogId = "default";

// api and error are written only inside the `once` callback, and env and env_error only inside the
// `env_once` callback; nothing resets them later.
struct Binding {
  std::once_flag once;
  std::optional<std::string> error;
  const ort::OrtApi* api = nullptr;

  std::once_flag env_once;
  ort::OrtEnv* env = nullptr;
  std::optional<std::string> env_error;
};

// A function-local static, built on first use with thread-safe initialisation, so every caller
// shares one Binding.
Binding& binding() {
  static Binding instance;
  return instance;
}

std::optional<std::string> unicode_env(const char* name) {
  auto value = platform::env_var(name);
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

// The error_code overload turns permission or I/O errors into "absent" instead of throwing.
bool path_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// "1.24.2" → 24; nothing when the second component is not a number.
std::optional<unsigned> minor_version(std::string_view version) {
  // Trace: "1.24.2" gives rest "24.2", cut to "24", parsed to 24; "1" has no dot and "1..3" leaves
  // rest empty, so both give nothing.
  size_t first_dot = version.find('.');
  if (first_dot == std::string_view::npos) return std::nullopt;
  std::string_view rest = version.substr(first_dot + 1);
  rest = rest.substr(0, rest.find('.'));
  unsigned minor = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), minor);
  // The end check refuses trailing text such as "24rc"; the empty check refuses "1.".
  if (ec != std::errc() || end != rest.data() + rest.size() || rest.empty()) return std::nullopt;
  return minor;
}

// A relative path is first looked for beside the executable.
fs::path resolve_library_path(const fs::path& candidate) {
  // An absolute path is used as given; an empty executable path skips the lookup beside it.
  if (!candidate.is_relative()) return candidate;
  fs::path exe = platform::executable_path();
  if (!exe.empty()) {
    fs::path beside = exe.parent_path() / candidate;
    if (path_exists(beside)) return beside;
  }
  return candidate;
}

// Finds, loads and checks the library; the API table or the outcome's text.
Result<const ort::OrtApi*> bind_library(const fs::path& models_folder) {
  // This existence check resolves a relative candidate against the working directory, yet a copy
  // beside the executable is still preferred below when one exists.
  fs::path candidate = onnxruntime_candidate_path(models_folder);
  if (!path_exists(candidate))
    return make_error("onnxruntime library not found at " + candidate.string() +
                      " (run `fenx models download`)");
  fs::path path = resolve_library_path(candidate);
  auto library = platform::DynamicLibrary::open(path);
  if (!library) return make_error("failed to load from `" + path.string() + "`: " + library.error());
  auto get_api_base = reinterpret_cast<ort::GetApiBaseFn>(library->symbol(kApiBaseSymbol));
  if (!get_api_base) return make_error("expected `OrtGetApiBase` to be present in libonnxruntime");
  const ort::OrtApiBase* base = get_api_base();
  if (!base) return make_error("expected `OrtGetApiBase` to be present in libonnxruntime");
  // A missing version function yields an empty string, which fails minor_version and is reported
  // as "(none)".
  const char* version_text = base->GetVersionString ? base->GetVersionString() : nullptr;
  std::string version = version_text ? version_text : "";
  auto minor = minor_version(version);
  if (!minor || *minor < kLowestMinorVersion)
    return make_error("ONNX Runtime at `" + path.string() + "` reports version " +
                      (version.empty() ? "(none)" : version) + ", but version 1.24 or later is required");
  // GetApi is asked for kApiVersion; a null table is reported as a failure.
  const ort::OrtApi* api = base->GetApi ? base->GetApi(ort::kApiVersion) : nullptr;
  if (!api) return make_error("Failed to initialize ORT API");
  return api;
}

}  // namespace

// ORT_DYLIB_PATH wins even when nothing exists there, in which case bind_library reports the
// library as not found.
fs::path onnxruntime_candidate_path(const fs::path& models_folder) {
  if (auto configured = unicode_env("ORT_DYLIB_PATH")) return fs::path(*configured);
  fs::path in_folder = models_folder / kOnnxRuntimeLibrary;
  if (path_exists(in_folder)) return in_folder;
  if (auto beside_exe = exe_onnxruntime_path()) return *beside_exe;
  return in_folder;
}

// models_folder is read only by the first call; concurrent callers wait until that call ends, and
// later calls return at once.
void load_onnxruntime(const fs::path& models_folder) {
  Binding& b = binding();
  std::call_once(b.once, [&] {
    auto bound = bind_library(models_folder);
    if (bound)
      b.api = *bound;
    else
      b.error = bound.error();
  });
}

std::optional<std::string> onnxruntime_error(const fs::path& models_folder) {
  load_onnxruntime(models_folder);
  return binding().error;
}

namespace ort {

const OrtApi* api() { return binding().api; }

// The message is copied into a std::string before the status is released, since the text belongs
// to the status.
std::optional<std::string> take_error(OrtStatus* status) {
  if (!status) return std::nullopt;
  const OrtApi* table = api();
  const char* message = table->GetErrorMessage(status);
  std::string text = message ? message : "unknown ONNX Runtime error";
  table->ReleaseStatus(status);
  return text;
}

// Names match exactly and case-sensitively: "warning" gives kLogWarning, while "Warning", "error"
// or an unset variable give kLogError.
int log_level_from(const std::optional<std::string>& ort_log) {
  struct Level {
    std::string_view name;
    int level;
  };
  static constexpr Level kLevels[] = {
      {"verbose", kLogVerbose}, {"info", kLogInfo}, {"warning", kLogWarning}, {"fatal", kLogFatal}};
  if (ort_log)
    for (const Level& l : kLevels)
      if (*ort_log == l.name) return l.level;
  return kLogError;
}

Result<OrtEnv*> environment() {
  Binding& b = binding();
  // Checking the table before call_once leaves env_once unused when the library is unbound, so a
  // call made after a later successful load can still create the environment.
  if (!b.api) return make_error(b.error.value_or("onnxruntime is not loaded"));
  // A failed CreateEnv leaves env null and keeps its text in env_error, which every later call
  // returns without retrying.
  std::call_once(b.env_once, [&] {
    OrtEnv* env = nullptr;
    if (auto failed =
            take_error(b.api->CreateEnv(log_level_from(platform::env_var("ORT_LOG")), kLogId, &env))) {
      b.env_error = failed;
      return;
    }
    // Telemetry is switched on as the library's own applications do; its
    // failure is no reason to refuse inference.
    (void)take_error(b.api->EnableTelemetryEvents(env));
    b.env = env;
  });
  if (b.env_error) return make_error(*b.env_error);
  return b.env;
}

}  // namespace ort

}  // namespace fenx
