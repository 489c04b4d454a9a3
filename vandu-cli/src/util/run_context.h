#pragma once
// What every command handler receives besides its own arguments: the global
// flags, read once by main after parsing and never changed afterwards.
#include <cstdint>

namespace vandu {

// How results and errors are printed. Chosen from the global flags with the
// precedence quiet, then NDJSON, then JSON, then human.
enum class OutputMode : uint8_t {
  Human = 0,   // plain text for people
  Json = 1,    // --json: results as pretty JSON
  Ndjson = 2,  // --ndjson: one compact JSON object a line (lists only)
  Quiet = 3,   // -q/--quiet: bare ids for pipelines
};

inline bool is_json_mode(OutputMode mode) { return mode == OutputMode::Json || mode == OutputMode::Ndjson; }

struct RunContext {
  bool dry_run = false;  // --dry-run: mutating commands report and leave the vault unchanged
  bool yes = false;      // -y/--yes: an explicit deletion grant needs no prompt
  OutputMode mode = OutputMode::Human;
  uint8_t verbose = 0;  // count of -v; carried, read by no command
};

// Result order of `search`; `list` always asks for `Newest`.
enum class SortOrder : uint8_t { Relevance = 0, Newest = 1, Oldest = 2 };

}  // namespace vandu
