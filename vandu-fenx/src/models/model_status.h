#pragma once
// One row per registry entry describing its state in a models folder: what
// `models status`, `doctor` and the first-run check show and decide on.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fenx {

struct ModelStatus {
  std::string name;
  std::string role;
  std::string licence;
  uint64_t bytes = 0;  // sizes of the entry's existing files, complete or not
  bool complete = false;
};

// The runtime row, then one row per core model in core order, then the
// image text tower's row while the taxonomy in force wants it.
std::vector<ModelStatus> model_status_rows(const std::filesystem::path& folder);
ModelStatus labeler_status(const std::filesystem::path& folder);

}  // namespace fenx
