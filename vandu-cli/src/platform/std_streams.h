#pragma once
// The standard streams. All normal output goes through write_stdout (buffered,
// flushed by main when the command ends) so that a failed write, such as a
// closed pipe, becomes an error value instead of a signal.
#include <string>
#include <string_view>

#include "util/error.h"

namespace vandu {

Status write_stdout(std::string_view bytes);
Status flush_stdout();
// Whether a write to standard output has failed because its reader closed
// the pipe (`vandu -q list | head -1`): nobody is left to read a report.
bool stdout_reader_closed();
// Unbuffered; errors of the error stream itself are dropped by callers.
Status write_stderr(std::string_view bytes);
// The whole of standard input as bytes.
Result<std::string> read_stdin();
// Whether standard input is an interactive terminal.
bool stdin_is_terminal();
// Whether standard output is a terminal, which reads escape sequences.
bool stdout_is_terminal();

}  // namespace vandu
