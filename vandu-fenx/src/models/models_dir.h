#pragma once
// Where fenx keeps its models, its user files and its caches.
#include <filesystem>

namespace fenx {

// The models folder, worked out from the environment on every call (never
// cached, never created here): VANDU_FENX_HOME/models, else
// LOCALAPPDATA/vandu-fenx/models, else HOME/.cache/vandu-fenx/models, else
// ./vandu-fenx/models. Variables that are unset or not UTF-8 are skipped.
std::filesystem::path models_dir();

}  // namespace fenx
