/*
 * Works out the models folder from the first of several environment variables that is set and
 * valid UTF-8, falling back to a path relative to the working directory.
 */
#include "models/models_dir.h"

#include <optional>
#include <string>

#include "platform/process.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {
// A value that is not valid UTF-8 counts as unset, so models_dir moves on to the next variable.
std::optional<std::string> unicode_env(const char* name) {
  auto value = platform::env_var(name);
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}
}  // namespace

std::filesystem::path models_dir() {
  namespace fs = std::filesystem;
  if (auto home = unicode_env("VANDU_FENX_HOME")) return fs::path(*home) / "models";
  if (auto local = unicode_env("LOCALAPPDATA")) return fs::path(*local) / "vandu-fenx" / "models";
  if (auto home = unicode_env("HOME")) return fs::path(*home) / ".cache" / "vandu-fenx" / "models";
  return fs::path(".") / "vandu-fenx" / "models";
}

}  // namespace fenx
