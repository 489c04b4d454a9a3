#pragma once
// A general command-line parser driven by a CommandDef: checks every
// argument against the definition and either returns what was given, by
// field name, or the text and exit status that end the process (help,
// version, usage errors).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "bin/cli_tree.h"
#include "models/speed.h"

namespace fenx {

// A checked value: flags read true, each value type its own alternative.
using ArgValue = std::variant<bool, std::string, std::filesystem::path, float, uint32_t, uint64_t, Speed>;

struct ArgMatches {
  std::vector<std::string> command_path;  // command words below the root, in order
  // Values by field name, defaults included. A global option holds the
  // occurrence given last.
  std::map<std::string, std::vector<ArgValue>, std::less<>> values;
};

// The process ends with this text on the given stream.
struct ParseExit {
  int status = 0;
  bool to_stderr = false;
  std::string text;
};

// `args` are the process arguments after the program's own path.
std::variant<ArgMatches, ParseExit> parse_arguments(const CommandDef& root,
                                                    const std::vector<std::string>& args);

inline constexpr int kUsageErrorStatus = 2;

}  // namespace fenx
