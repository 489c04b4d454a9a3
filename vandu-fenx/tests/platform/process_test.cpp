#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "address_sanitizer.h"

namespace {

struct Ended {
  int status = -1;
  std::string output;
};

// A child that leaves text in a fully buffered standard output, registers
// teardown work, and ends through end_process.
Ended end_a_child(int status) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::dup2(fds[1], 1);
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    std::atexit([] { std::fputs(" teardown", stdout); });
    std::fputs("record", stdout);
    fenx::platform::end_process(status);
  }
  ::close(fds[1]);
  Ended ended;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) ended.output.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  if (WIFEXITED(raw)) ended.status = WEXITSTATUS(raw);
  return ended;
}

TEST(EndProcess, WritesBufferedOutputKeepsTheStatusAndSkipsTeardown) {
  for (int status : {0, 1, 7}) {
    const Ended ended = end_a_child(status);
    EXPECT_EQ(ended.status, status);
    // The sanitizer's leak check needs the normal exit, teardown included.
    EXPECT_EQ(ended.output, test_support::kAddressSanitizer ? "record teardown" : "record") << status;
  }
}

}  // namespace
