#pragma once
// Help and usage texts, generated from the command table.
#include <string>

#include "cli/command_table.h"

namespace vandu::cli {

// The root help; `long_form` (from --help) shows the long description.
std::string root_help(bool long_form);
std::string command_help(const CommandSpec& command);
// "vandu get [OPTIONS] <kUid>" (without "Usage: ").
std::string usage_line(const CommandSpec* command);
// A usage error in the parser's layout: "error: {message}", the usage line and
// the pointer to --help.
std::string usage_error(const std::string& message, const CommandSpec* command);
// "<kUid>", "[QUERY]", "[SPECS]...", "--limit <LIMIT>", "--raw", "-q, --quiet".
std::string arg_display(const ArgSpec& arg);

}  // namespace vandu::cli
