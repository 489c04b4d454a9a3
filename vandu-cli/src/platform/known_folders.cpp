/*
 * Resolves the configuration and home folders from environment variables, treating an unset
 * variable and an empty one alike as absent.
 */
#include "platform/known_folders.h"

#include <cstdlib>
#include <string_view>

namespace vandu {
namespace {

std::optional<std::string_view> non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string_view(value);
}

}  // namespace

std::optional<std::filesystem::path> roaming_app_data_dir() {
  if (const auto xdg = non_empty_env("XDG_CONFIG_HOME")) {
    std::filesystem::path path(*xdg);
    // A relative XDG_CONFIG_HOME is ignored. With HOME=/home/u the result is then /home/u/.config.
    if (path.is_absolute()) return path;
  }
  if (const auto home = profile_dir()) return *home / ".config";
  return std::nullopt;
}

std::optional<std::filesystem::path> profile_dir() {
  if (const auto home = non_empty_env("HOME")) return std::filesystem::path(*home);
  return std::nullopt;
}

}  // namespace vandu
