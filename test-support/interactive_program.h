#pragma once
// A running program talked to line by line, as a resident client does:
// write one request, wait for its answer line, then the next. Waiting is
// bounded so a program that never answers fails the test instead of hanging.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class InteractiveProgram {
 public:
  InteractiveProgram(const std::string& executable, const std::vector<std::string>& args,
                     const std::map<std::string, std::optional<std::string>>& env = {});
  ~InteractiveProgram();
  InteractiveProgram(const InteractiveProgram&) = delete;
  InteractiveProgram& operator=(const InteractiveProgram&) = delete;

  void write(const std::string& bytes);
  // The next line of standard output without its "\n"; nothing when none
  // arrives within the time limit or output ends first.
  std::optional<std::string> read_line(int timeout_ms = 10000);
  // Closes standard input and waits for the exit; returns the status and
  // keeps what is left of standard output and all of standard error.
  int finish(int timeout_ms = 10000);
  const std::string& remaining_out() const { return out_buffer_; }
  const std::string& err() const { return err_; }
  pid_t pid() const { return pid_; }

 private:
  void pump(int timeout_ms);
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_fd_ = -1;
  std::string out_buffer_, err_;
  bool out_open_ = true, err_open_ = true;
};

}  // namespace testsupport
