#pragma once
// Test helpers that plant model files of chosen sizes (sparse, so large
// minimums cost no disk space).
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "models/registry.h"

namespace fenx::testing {

inline void plant_file(const std::filesystem::path& path, uint64_t size) {
  std::filesystem::create_directories(path.parent_path());
  { std::ofstream(path, std::ios::binary | std::ios::trunc); }
  std::filesystem::resize_file(path, size);
}

// Every file of the entry at exactly its minimum size, so the entry is complete.
inline void plant_spec(const std::filesystem::path& folder, const ModelSpec& spec) {
  for (const ModelFile& file : spec.files) plant_file(folder / file.name, file.min_size);
}

}  // namespace fenx::testing
