#pragma once
// `models prune`: removes files of earlier folder layouts and, on request,
// fallback models made redundant by the preferred ones.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fenx {

struct PruneCandidate {
  std::string name;    // file or folder name inside the models folder
  std::string reason;  // "retired" or "redundant"
  uint64_t bytes = 0;
};

// Entries removed (or, in a dry run, that would be removed), in the order
// found. Entries that do not exist or fail to be removed are left out; it
// never reports an error. A link is removed as a link, never followed.
std::vector<PruneCandidate> prune_models(const std::filesystem::path& folder, bool deep, bool dry_run);

// Total size of the files below a folder; links to folders count as the
// size the listing reports for the link itself. Unreadable parts count 0.
uint64_t dir_size(const std::filesystem::path& folder);

}  // namespace fenx
