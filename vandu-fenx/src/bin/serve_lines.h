#pragma once
// The line loop that both resident modes share: standard input read line by
// line, blank lines skipped, every other line answered with one line on
// standard output, flushed at once, strictly in input order. A line that
// cannot be a request (bytes that are not UTF-8, a line past the reader's
// bound) is answered too, with the loop's refusal, and the loop goes on.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace fenx {

// The answer to one non-blank UTF-8 line, without its "\n"; an error ends
// the loop with that error.
// The line is valid until the next one is read.
using LineAnswer = std::function<Result<std::string>(std::string_view line)>;
// The answer to a line that cannot be read as a request, given why
// ("stream did not contain valid UTF-8 at line 1 column 4").
using LineRefusal = std::function<std::string(std::string_view problem)>;

// Ends with success at end of input, and quietly when the reader has closed
// the pipe; any other failure to write an answer ends it with
// "write standard output: {system message}". A stop signal (SIGTERM and
// the like) never cuts an answer line in two: it ends the process before or
// after a whole line.
Status serve_lines(int in_fd, std::FILE* out, const LineAnswer& answer, const LineRefusal& refuse);

// Where a line stops being UTF-8, in the words of the JSON reader's
// positions: "stream did not contain valid UTF-8 at line 1 column {n}", n
// counting bytes from 1. Nothing for a UTF-8 line.
std::optional<std::string> utf8_problem(std::string_view line);

}  // namespace fenx
