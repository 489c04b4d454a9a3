#pragma once
// The line loop that both resident modes share: standard input read line by
// line (UTF-8 checked), blank lines skipped, every other line answered with
// one line on standard output, flushed at once, strictly in input order.
#include <cstdio>
#include <functional>
#include <string>

#include "util/result.h"

namespace fenx {

// The answer to one non-blank line, without its "\n"; an error ends the loop
// with that error.
using LineAnswer = std::function<Result<std::string>(const std::string& line)>;

// Ends with success at end of input, and quietly when the reader has closed
// the pipe; any other failure to write an answer ends it with
// "write standard output: {system message}".
Status serve_lines(std::FILE* in, std::FILE* out, const LineAnswer& answer);

}  // namespace fenx
