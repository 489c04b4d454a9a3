#include "platform/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/std_streams.h"
#include "util/text.h"

namespace vandu {

Result<std::string> ask_line(std::string_view question) {
  // The error stream is unbuffered; a question that cannot be shown still
  // leaves the answer to be read, as a failed flush would.
  (void)write_stderr(question);
  std::string line;
  char byte = 0;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Error(std::strerror(errno)).context("reading stdin");
    }
    if (got == 0) break;
    line.push_back(byte);
    if (byte == '\n') break;
  }
  if (!is_valid_utf8(line)) return Error("stream did not contain valid UTF-8").context("reading stdin");
  return line;
}

}  // namespace vandu
