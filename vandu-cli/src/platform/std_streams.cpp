/*
 * Wraps stdio reads and writes, turning failures into an Error from errno, or from EIO when errno
 * is zero. An EPIPE on standard output is remembered for stdout_reader_closed.
 */
#include "platform/std_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vandu {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// Set once standard output has failed because its reader went away.
bool stdout_reader_gone = false;

Error last_stream_error() { return Error(std::strerror(errno != 0 ? errno : EIO)); }

Error stream_error(std::FILE* stream) {
  // The broken pipe is recorded before clearerr wipes the stream's error state.
  if (stream == stdout && errno == EPIPE) stdout_reader_gone = true;
  Error error = last_stream_error();
  // Clearing the sticky error flag lets a later write be tried afresh.
  std::clearerr(stream);
  return error;
}

Status write_to(std::FILE* stream, std::string_view bytes) {
  if (bytes.empty()) return {};
  // Clearing errno keeps a stale value from being reported. If fwrite sets none, the error falls
  // back to EIO.
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) return stream_error(stream);
  return {};
}

}  // namespace

Status write_stdout(std::string_view bytes) { return write_to(stdout, bytes); }

Status flush_stdout() {
  errno = 0;
  if (std::fflush(stdout) != 0) return stream_error(stdout);
  return {};
}

bool stdout_reader_closed() { return stdout_reader_gone; }

Status write_stderr(std::string_view bytes) { return write_to(stderr, bytes); }

Result<std::string> read_stdin() {
  std::string bytes;
  char buffer[kReadChunk];
  for (;;) {
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
    bytes.append(buffer, got);
    // A short read ends the loop, and ferror tells an error apart from end of input. For example,
    // 70000 bytes read as 65536, then 4464.
    if (got < sizeof buffer) {
      if (std::ferror(stdin)) return last_stream_error();
      return bytes;
    }
  }
}

bool stdin_is_terminal() { return isatty(STDIN_FILENO) == 1; }

bool stdout_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace vandu
