#pragma once
// The complete command tree of fenx: program name, version, description,
// every command, subcommand and argument with its help texts.
#include "bin/cli_tree.h"

namespace fenx {

// Builds the definition from scratch on each call.
CommandDef build_cli_definition();

}  // namespace fenx
