/*
 * Runs a program with a pseudo-terminal as its controlling terminal and collects what it writes to
 * stdout, stderr and the terminal. run_on_terminal opens the terminal pair, optionally makes it
 * raw, forks into exec_child and queues the typed bytes on the master side. It then polls only the
 * two output pipes until both end or the deadline passes. The terminal's output is read once,
 * after the child is reaped, and read_available serves all three descriptors.
 */
#include "terminal_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {
namespace {

constexpr int kSignalStatusBase = 128;

// Appends what `fd` has now; false once it has ended (end of file, or EIO
// when the terminal's last user has closed it).
bool read_available(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    // Reads until EAGAIN, so one call empties what is buffered now; this relies on a non-blocking
    // descriptor, or the first empty read would wait.
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && errno == EAGAIN) {
      return true;
    } else {
      return false;
    }
  }
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// setsid leaves the child with no controlling terminal, which TIOCSCTTY needs before it can adopt
// this one as the session's terminal.
[[noreturn]] void exec_child(const TerminalProgramRun& run, int terminal, int out, int err) {
  ::setsid();
  ::ioctl(terminal, TIOCSCTTY, 0);
  const int in = run.stdin_is_terminal ? terminal : ::open("/dev/null", O_RDONLY);
  ::dup2(in, STDIN_FILENO);
  ::dup2(out, STDOUT_FILENO);
  ::dup2(err, STDERR_FILENO);
  // A descriptor is closed only when above 2, so one that is already 0, 1 or 2 is not closed after
  // being duplicated onto itself; the pipe ends close at exec through O_CLOEXEC.
  for (int fd : {in, terminal})
    if (fd > STDERR_FILENO) ::close(fd);
  for (const auto& [name, value] : run.env) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  std::vector<std::string> words = {run.executable};
  words.insert(words.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

}  // namespace

TerminalProgramResult run_on_terminal(const TerminalProgramRun& run, int timeout_ms) {
  int master = -1;
  int terminal = -1;
  if (::openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  if (run.raw) {
    struct termios mode {};
    ::tcgetattr(terminal, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(terminal, TCSANOW, &mode);
  }
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) exec_child(run, terminal, out_pipe[1], err_pipe[1]);
  ::close(terminal);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // Bytes written to the master become pending terminal input before the program starts reading. A
  // short write kills the child rather than letting it run with partial input.
  if (::write(master, run.typed.data(), run.typed.size()) != static_cast<ssize_t>(run.typed.size()))
    ::kill(child, SIGKILL);

  TerminalProgramResult result;
  for (int fd : {master, out_pipe[0], err_pipe[0]}) set_nonblocking(fd);
  // One deadline covers the whole run, so time spent waiting on one stream shortens the wait for
  // the other.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool out_open = true;
  bool err_open = true;
  while (out_open || err_open) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(child, SIGKILL);
      break;
    }
    // A closed stream's slot gets descriptor -1, which poll ignores, so the array always has two
    // fixed slots.
    pollfd fds[] = {{out_open ? out_pipe[0] : -1, POLLIN, 0}, {err_open ? err_pipe[0] : -1, POLLIN, 0}};
    if (::poll(fds, std::size(fds), static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    // Any event, including POLLHUP, triggers a read; read_available returns false at end of file,
    // which closes that stream.
    if (fds[0].revents) out_open = read_available(out_pipe[0], result.out);
    if (fds[1].revents) err_open = read_available(err_pipe[0], result.err);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Read once the program is gone: while it runs the terminal may have no
  // open user for a moment (reads then fail), and what it wrote stays
  // buffered until read.
  read_available(master, result.terminal);
  for (int fd : {master, out_pipe[0], err_pipe[0]}) ::close(fd);
  // A child killed after the deadline reports 128 + 9 = 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalStatusBase + WTERMSIG(status);
  return result;
}

}  // namespace testsupport
