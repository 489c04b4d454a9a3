/*
 * Starts a child with its three standard streams on pipes and lets a test exchange lines with it.
 * The constructor forks and execs. write pushes bytes to the child's input, and read_line calls
 * pump until a whole line sits in out_buffer_ or the deadline passes. pump also collects standard
 * error, so the child's error pipe keeps being emptied. finish closes input, drains both streams,
 * reaps the child and returns its status; the destructor kills and reaps a child that finish did
 * not reap.
 */
#include "interactive_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

InteractiveProgram::InteractiveProgram(const std::string& executable, const std::vector<std::string>& args,
                                       const std::map<std::string, std::optional<std::string>>& env) {
  // O_CLOEXEC keeps these pipe ends out of the executed program; dup2 does not copy the flag, so
  // the copies made onto 0, 1 and 2 survive execv.
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
  std::vector<std::string> argv_store{executable};
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The environment changes are made in the child before execv, which passes the altered
    // environment on.
    for (const auto& [name, value] : env) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    std::vector<char*> argv;
    for (auto& a : argv_store) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(executable.c_str(), argv.data());
    // Reached only when execv fails; finish then reports status 127.
    _exit(127);
  }
  // The parent closes the child's ends so that end of file on the output pipes arrives once the
  // child's copies are gone.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  in_ = in_pipe[1];
  out_ = out_pipe[0];
  err_fd_ = err_pipe[0];
  // Without this, writing to a child that has exited would kill the test process with SIGPIPE;
  // write instead sees a failed write.
  signal(SIGPIPE, SIG_IGN);
}

// Input is closed first; the child is then killed regardless and reaped so no zombie remains.
InteractiveProgram::~InteractiveProgram() {
  if (in_ >= 0) close(in_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_fd_ >= 0) close(err_fd_);
}

void InteractiveProgram::write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write or any error other than EINTR stops silently, leaving the rest unsent.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void InteractiveProgram::pump(int timeout_ms) {
  pollfd fds[2];
  int n = 0;
  int oi = -1, ei = -1;
  if (out_open_) {
    oi = n;
    fds[n++] = {out_, POLLIN, 0};
  }
  if (err_open_) {
    ei = n;
    fds[n++] = {err_fd_, POLLIN, 0};
  }
  // On timeout or a poll error nothing is read, and read_line checks its deadline again.
  if (n == 0 || poll(fds, n, timeout_ms) <= 0) return;
  char buf[65536];
  // Each ready stream gets one read per call; a stream is marked closed only when a read returns
  // end of file or fails with something other than EINTR.
  auto drain = [&](int idx, int fd, std::string& into, bool& open) {
    if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) return;
    ssize_t got = read(fd, buf, sizeof buf);
    if (got > 0)
      into.append(buf, static_cast<size_t>(got));
    else if (got == 0 || errno != EINTR)
      open = false;
  };
  drain(oi, out_, out_buffer_, out_open_);
  drain(ei, err_fd_, err_, err_open_);
}

std::optional<std::string> InteractiveProgram::read_line(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    auto nl = out_buffer_.find('\n');
    if (nl != std::string::npos) {
      std::string line = out_buffer_.substr(0, nl);
      out_buffer_.erase(0, nl + 1);
      return line;
    }
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // With both streams closed, nothing more can arrive.
    if (left.count() <= 0 || (!out_open_ && !err_open_)) return std::nullopt;
    // Once output has ended with no newline left, a trailing partial line stays in out_buffer_ for
    // remaining_out.
    if (!out_open_ && out_buffer_.find('\n') == std::string::npos) return std::nullopt;
    pump(static_cast<int>(left.count()));
  }
}

int InteractiveProgram::finish(int timeout_ms) {
  if (in_ >= 0) {
    close(in_);
    in_ = -1;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while ((out_open_ || err_open_) && std::chrono::steady_clock::now() < deadline) pump(100);
  int status = 0;
  // Checks waitpid every 10 ms; past the deadline the child is killed and reaped with a blocking
  // wait.
  for (;;) {
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    usleep(10000);
  }
  pid_ = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by signal 9 gives 137, the way a shell reports it.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace testsupport
