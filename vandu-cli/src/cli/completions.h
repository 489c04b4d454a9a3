#pragma once
// Shell completion scripts for `vandu`, generated from the command table:
// commands with their help texts, every option of each command plus the
// global flags, and the value lists of --sort and of the shell argument.
#include <string>

#include "cli/args.h"

namespace vandu::cli {

std::string completion_script(Shell shell);

}  // namespace vandu::cli
