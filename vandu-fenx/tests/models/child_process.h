#pragma once
// Runs a piece of test code in a forked child and returns the text it
// produced. The ONNX Runtime binding is decided once per process, so tests
// that need another outcome than the parent's run in a child.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace fenx::testing {

inline std::string run_in_child(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    ::close(fds[0]);
    std::string text = body();
    size_t written = 0;
    while (written < text.size()) {
      ssize_t n = ::write(fds[1], text.data() + written, text.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return "child died: " + text;
  return text;
}

}  // namespace fenx::testing
