#pragma once
// The fenx command line end to end: the process arguments in, either the
// typed Cli or the text and status that end the process out.
#include <string>
#include <variant>
#include <vector>

#include "bin/cli_parser.h"
#include "bin/command_args.h"
#include "util/result.h"

namespace fenx {

// `args` are the process arguments after the program's own path.
std::variant<Cli, ParseExit> parse_command_line(const std::vector<std::string>& args);

// Reads each field of the chosen command from the parse result by its name.
Result<Cli> cli_from_matches(const ArgMatches& matches);

}  // namespace fenx
