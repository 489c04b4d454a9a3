#pragma once
// Runs the built `fenx` as the desktop app or a user would, in a private home
// (HOME and VANDU_FENX_HOME) with no runtime library or thread count taken
// from the test's own environment. Used by the end-to-end tests of fenx.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run_program.h"

namespace testsupport {

// In `home`, with `input` on standard input (none: standard input closed).
ProgramResult run_fenx_in(const std::filesystem::path& home, const std::vector<std::string>& args,
                          const std::optional<std::string>& input = std::nullopt);

// In a fresh empty home of its own, with standard input closed.
ProgramResult run_fenx(const std::vector<std::string>& args);

}  // namespace testsupport
