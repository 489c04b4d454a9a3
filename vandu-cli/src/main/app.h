#pragma once
// Everything main does, callable from tests: parse the command line, choose
// the output mode, run the one command and turn its outcome into the exit
// status and, on failure, the error report on standard error.
#include <string>
#include <vector>

#include "cli/parser.h"
#include "util/error.h"
#include "util/run_context.h"

namespace vandu {

int app_main(int argc, char** argv);

// Quiet before NDJSON before JSON before human.
OutputMode choose_output_mode(const cli::GlobalArgs& globals);

// The error report for `mode`: "error: {message}\n", or one compact JSON line
// {"error":{"code":N,"message":"..."}} in the JSON modes.
std::string error_report(const Error& error, OutputMode mode);

}  // namespace vandu
