/*
 * Loads the libcurl shared object on first call, binds its eight functions by name into a
 * CurlLibrary table and runs the library's global initialisation. The table, or the error, is kept
 * for the rest of the process, and every later call reuses it.
 */
#include "models/curl_library.h"

#include <mutex>
#include <optional>

#include "platform/dynamic_library.h"

namespace fenx {

namespace {

// The shared object's name on this platform (its soname).
constexpr const char* kCurlLibraryFile = "libcurl.so.4";

Result<CurlLibrary> load() {
  auto lib = platform::DynamicLibrary::open(kCurlLibraryFile);
  if (!lib.ok()) return make_error("cannot load " + std::string(kCurlLibraryFile) + ": " + lib.error());
  CurlLibrary c{};
  // The && chain stops at the first symbol that bind cannot find, and the whole load then fails.
  bool all = lib->bind("curl_global_init", c.global_init) && lib->bind("curl_easy_init", c.easy_init) &&
             lib->bind("curl_easy_cleanup", c.easy_cleanup) && lib->bind("curl_easy_setopt", c.easy_setopt) &&
             lib->bind("curl_easy_perform", c.easy_perform) &&
             lib->bind("curl_easy_getinfo", c.easy_getinfo) &&
             lib->bind("curl_easy_strerror", c.easy_strerror) && lib->bind("curl_version", c.version);
  if (!all) return make_error(std::string(kCurlLibraryFile) + " lacks an expected function");
  c.global_init(CURL_GLOBAL_DEFAULT);
  return c;
}

}  // namespace

Result<const CurlLibrary*> curl_library() {
  static std::once_flag once;
  static std::optional<Result<CurlLibrary>> outcome;
  // call_once runs load() only once even with concurrent callers, and a failed load is kept, not
  // retried.
  std::call_once(once, [] { outcome.emplace(load()); });
  if (!outcome->ok()) return make_error(outcome->error());
  // Points into the static outcome, so it stays valid for the rest of the process.
  return &outcome->value();
}

}  // namespace fenx
