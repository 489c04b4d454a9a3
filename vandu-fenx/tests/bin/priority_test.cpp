// The speed setting's priority rule, observed from outside the process that
// applied it, the way a user's task manager would see it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bin/app.h"
#include "models/speed.h"
#include "temp_dir.h"

namespace {

// The nice value of a process, field 19 of /proc/<pid>/stat.
int nice_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The command name in parentheses may hold blanks; fields follow its ')'.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 19; ++i) fields >> field;
  return std::stoi(field);
}

// Forks a child that runs `action`, then waits until the parent has read its
// nice value.
int child_nice_after(const std::function<void()>& action) {
  int ready[2], done[2];
  if (pipe(ready) != 0 || pipe(done) != 0) return -100;
  pid_t pid = fork();
  if (pid == 0) {
    action();
    char byte = 1;
    (void)!write(ready[1], &byte, 1);
    (void)!read(done[0], &byte, 1);
    _exit(0);
  }
  char byte = 0;
  (void)!read(ready[0], &byte, 1);
  int nice = nice_of(pid);
  (void)!write(done[1], &byte, 1);
  int status = 0;
  waitpid(pid, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  return nice;
}

int nice_after_rule(fenx::Speed speed) {
  return child_nice_after([speed] { fenx::set_low_priority(speed); });
}

// Runs the whole start-up on a command line, with its output silenced and
// its folders kept out of the real home.
int nice_after_start_up(std::vector<std::string> args) {
  testsupport::TempDir home;
  return child_nice_after([&args, &home] {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    setenv("HOME", home.path().c_str(), 1);
    setenv("VANDU_FENX_HOME", home.path().c_str(), 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    (void)fenx::app_main(static_cast<int>(args.size()), argv.data());
  });
}

TEST(LowPriority, GentleAndBalancedLowerThePriorityFastLeavesIt) {
  int inherited = nice_of(getpid());
  if (inherited >= 10) GTEST_SKIP() << "the test already runs at nice " << inherited;
  EXPECT_GT(nice_after_rule(fenx::Speed::gentle), inherited);
  EXPECT_GT(nice_after_rule(fenx::Speed::balanced), inherited);
  EXPECT_EQ(nice_after_rule(fenx::Speed::fast), inherited);
}

TEST(LowPriority, StartUpAppliesTheParsedSpeed) {
  int inherited = nice_of(getpid());
  if (inherited >= 10) GTEST_SKIP() << "the test already runs at nice " << inherited;
  EXPECT_GT(nice_after_start_up({"fenx", "--speed", "gentle", "taxonomy"}), inherited);
  EXPECT_GT(nice_after_start_up({"fenx", "taxonomy"}), inherited);
  EXPECT_EQ(nice_after_start_up({"fenx", "taxonomy", "--speed", "full"}), inherited);
  EXPECT_EQ(nice_after_start_up({"fenx", "--speed", "gentle", "taxonomy", "--speed", "fast"}), inherited);
  // A usage error ends before any priority change.
  EXPECT_EQ(nice_after_start_up({"fenx", "--speed", "gentle", "nosuch"}), inherited);
}

}  // namespace
