#include "platform/clipboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base64.h"

namespace vandu {
namespace {

constexpr std::string_view OSC52_START = "\x1b]52;c;";
constexpr std::string_view OSC_END = "\x07";

}  // namespace

std::string osc52_request(std::string_view text) {
  return std::string(OSC52_START) + base64_encode(text) + std::string(OSC_END);
}

Status set_clipboard_text(std::string_view text) {
  const std::string request = osc52_request(text);
  const int fd = ::open(std::string(CONTROLLING_TERMINAL).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Error("OpenClipboard failed");
  std::string_view rest = request;
  bool failed = false;
  while (!rest.empty() && !failed) {
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written > 0) {
      rest.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0 || errno != EINTR) {
      failed = true;
    }
  }
  ::close(fd);
  if (failed) return Error("SetClipboardData failed");
  return {};
}

}  // namespace vandu
