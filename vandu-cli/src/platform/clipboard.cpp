#include "platform/clipboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/base64.h"

namespace vandu {
namespace {

constexpr std::string_view OSC52_START = "\x1b]52;c;";
constexpr std::string_view OSC_END = "\x07";
constexpr std::string_view NO_TERMINAL_MESSAGE =
    "setting the clipboard needs a terminal, and this process has none (copy sets it through the terminal)";
constexpr std::string_view WRITE_FAILED_CONTEXT = "setting the clipboard through the terminal";

}  // namespace

std::string osc52_request(std::string_view text) {
  return std::string(OSC52_START) + base64_encode(text) + std::string(OSC_END);
}

Status set_clipboard_text(std::string_view text) {
  const std::string request = osc52_request(text);
  const int fd = ::open(std::string(CONTROLLING_TERMINAL).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Error(std::string(NO_TERMINAL_MESSAGE));
  std::string_view rest = request;
  int failure = 0;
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
  if (failure != 0) return Error(std::strerror(failure)).context(std::string(WRITE_FAILED_CONTEXT));
  return {};
}

}  // namespace vandu
