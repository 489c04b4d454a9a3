/*
 * Builds an OSC 52 request by base64-encoding the text between a fixed start and end sequence. It
 * then writes the request, whole, to the controlling terminal rather than to standard output. The
 * only state is the request string and one descriptor, which is closed on every path after it
 * opens.
 */
#include "platform/clipboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/base64.h"

namespace vandu {
namespace {

constexpr std::string_view kOsc52Start = "\x1b]52;c;";
constexpr std::string_view kOscEnd = "\x07";
constexpr std::string_view kNoTerminalMessage =
    "setting the clipboard needs a terminal, and this process has none (copy sets it through the terminal)";
constexpr std::string_view kWriteFailedContext = "setting the clipboard through the terminal";

}  // namespace

std::string osc52_request(std::string_view text) {
  return std::string(kOsc52Start) + base64_encode(text) + std::string(kOscEnd);
}

Status set_clipboard_text(std::string_view text) {
  const std::string request = osc52_request(text);
  // O_NOCTTY keeps this open from making the terminal the process's controlling one. Any failure
  // to open is reported as having no terminal.
  const int fd = ::open(std::string(kControllingTerminal).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Error(std::string(kNoTerminalMessage));
  std::string_view rest = request;
  int failure = 0;
  // Partial writes advance through the request, and EINTR retries. A zero-byte write is turned
  // into EIO so the loop cannot spin forever.
  while (!rest.empty() && failure == 0) {
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written > 0) {
      rest.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0) {
      failure = EIO;
    } else if (errno != EINTR) {
      failure = errno;
    }
  }
  ::close(fd);
  // The error is the system's text with the clipboard context added after it.
  if (failure != 0) return Error(std::strerror(failure)).context(std::string(kWriteFailedContext));
  return {};
}

}  // namespace vandu
