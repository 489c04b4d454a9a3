#pragma once
// The two known folders the program starts its paths from. On Linux the
// roaming application-data folder is $XDG_CONFIG_HOME when it is set and
// absolute, else $HOME/.config; the user profile folder is $HOME. Either is
// absent when the environment does not name it (callers turn that into their
// own error text).
#include <filesystem>
#include <optional>

namespace vandu {

std::optional<std::filesystem::path> roaming_app_data_dir();
std::optional<std::filesystem::path> profile_dir();

}  // namespace vandu
