#pragma once
// Asking the user at the terminal. The question goes to standard error, so
// that it reaches the user even when standard output is a pipe and never
// mixes into a JSON result; the answer is one line of standard input.
// Whether standard input is a terminal at all is stdin_is_terminal
// (platform/std_streams.h).
#include <string>
#include <string_view>

#include "util/error.h"

namespace vandu {

// Writes `question` to standard error and reads one line of standard input,
// up to and including its line feed, byte by byte so that nothing after the
// line is consumed. End of input gives what was read so far (maybe empty).
// Errors: the system's text, or "stream did not contain valid UTF-8", each
// after "reading stdin".
Result<std::string> ask_line(std::string_view question);

}  // namespace vandu
