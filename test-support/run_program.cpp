/*
 * Runs one program to completion from a single thread, feeding its standard input from a string
 * and capturing both output streams. After the fork, a poll loop reads stdout and stderr while
 * writing stdin in non-blocking pieces, so a child that fills an output pipe before it reads its
 * input cannot deadlock with the parent. The loop ends when both outputs have reached end of file
 * and input is fully written or given up. The child is then reaped and its status recorded.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {
namespace {

// A write larger than the pipe's free space then returns what fit instead of blocking, and a read
// with nothing ready returns EAGAIN.
void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// This process's environment with the run's settings applied: a name with
// a value is set (replacing an earlier entry), a name without one removed.
template <typename Settings>
std::vector<std::string> environment_with(const Settings& settings) {
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
  for (const auto& [name, value] : settings) {
    // Matching on the name plus "=" keeps a setting for HOME from removing HOMEDIR. For example,
    // PATH "/usr/bin" drops an inherited PATH=/bin and appends PATH=/usr/bin, and TZ with no value
    // just removes any TZ= entry.
    const std::string prefix = name + "=";
    std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(prefix); });
    if (value) entries.push_back(prefix + *value);
  }
  return entries;
}

}  // namespace

ProgramResult run_program(const ProgramRun& run) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC))
    throw std::runtime_error("pipe failed");

  // Everything the child needs is built before the fork: a child of a
  // process with other threads may only make system calls, since an
  // allocator lock another thread held at the fork stays held in it.
  std::vector<std::string> argv_store;
  argv_store.push_back(run.executable);
  argv_store.insert(argv_store.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_store = environment_with(run.env);
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // Descriptor 0 is left closed in the child. Any text written by the parent then fails with
    // EPIPE, which ends the feeding below.
    if (!run.feed_stdin) close(0);
    // A working folder that cannot be entered gives status 127, the same as a failed exec.
    if (!run.working_dir.empty() && chdir(run.working_dir.c_str()) != 0) _exit(127);
    execve(run.executable.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  signal(SIGPIPE, SIG_IGN);

  ProgramResult result;
  size_t written = 0;
  int in_fd = in_pipe[1];
  // With no text to send, input is closed at once, so the child reads end of input.
  if (run.stdin_text.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    set_nonblocking(in_fd);
  }
  set_nonblocking(out_pipe[0]);
  set_nonblocking(err_pipe[0]);
  bool out_open = true, err_open = true;
  char buf[65536];
  // poll waits without a time limit, so this call lasts as long as the child keeps any of these
  // streams open.
  while (out_open || err_open || in_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    int out_idx = -1, err_idx = -1, in_idx = -1;
    if (out_open) {
      out_idx = n;
      fds[n++] = {out_pipe[0], POLLIN, 0};
    }
    if (err_open) {
      err_idx = n;
      fds[n++] = {err_pipe[0], POLLIN, 0};
    }
    if (in_fd >= 0) {
      in_idx = n;
      fds[n++] = {in_fd, POLLOUT, 0};
    }
    // Interrupted polls are retried; any other failure leaves the loop with what was read so far.
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // EAGAIN means there is no data yet; only end of file or another error closes the stream.
    auto drain = [&](int idx, int fd, std::string& into, bool& open) {
      if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t got = read(fd, buf, sizeof buf);
      if (got > 0)
        into.append(buf, static_cast<size_t>(got));
      else if (got == 0 || (errno != EAGAIN && errno != EINTR))
        open = false;
    };
    drain(out_idx, out_pipe[0], result.out, out_open);
    drain(err_idx, err_pipe[0], result.err, err_open);
    // written advances by each partial write. With 10 bytes written as 6 and then 4, it goes 6,
    // then 10, and input is closed. A hard write error marks the whole text as written, which
    // drops the rest.
    if (in_idx >= 0 && (fds[in_idx].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(in_fd, run.stdin_text.data() + written, run.stdin_text.size() - written);
      if (put > 0) written += static_cast<size_t>(put);
      if (put < 0 && errno != EAGAIN && errno != EINTR) written = run.stdin_text.size();
      if (written >= run.stdin_text.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  close(out_pipe[0]);
  close(err_pipe[0]);
  int wstatus = 0;
  // waitpid is retried only when a signal interrupts it.
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // A child that neither exited nor was killed by a signal leaves status at -1.
  if (WIFEXITED(wstatus))
    result.status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus))
    result.status = 128 + WTERMSIG(wstatus);
  return result;
}

}  // namespace testsupport
