#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "address_sanitizer.h"
#include "models/speed.h"
#include "temp_dir.h"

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

// The processors of the affinity mask count, not those of the machine:
// taskset and a container's CPU set leave fewer.
// A pipe gets the room asked for, up to what the system allows anyone; a
// pipe that holds more already, and what is no pipe, stay as they are.
TEST(WidenPipe, GrowsAPipeAndLeavesEverythingElse) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int before = ::fcntl(fds[0], F_GETPIPE_SZ);
  fenx::platform::widen_pipe(fds[0], 4096);
  EXPECT_EQ(::fcntl(fds[0], F_GETPIPE_SZ), before);
  std::ifstream max_file("/proc/sys/fs/pipe-max-size");
  long max_size = 0;
  max_file >> max_size;
  const long wanted = std::min(max_size, 1L << 20);
  if (wanted > before) {
    fenx::platform::widen_pipe(fds[0], static_cast<size_t>(wanted));
    EXPECT_GE(::fcntl(fds[1], F_GETPIPE_SZ), wanted);
  }
  ::close(fds[0]);
  ::close(fds[1]);

  testsupport::TempDir dir;
  const std::string path = (dir.path() / "plain").string();
  const int file = ::open(path.c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(file, 0);
  fenx::platform::widen_pipe(file, 1 << 20);
  EXPECT_EQ(::write(file, "x", 1), 1);
  ::close(file);
}

TEST(ProcessorCount, FollowsTheAffinityMask) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  const int available = CPU_COUNT(&original);
  EXPECT_EQ(fenx::platform::logical_processor_count(), static_cast<unsigned>(available));
  int first = 0;
  while (!CPU_ISSET(first, &original)) ++first;
  for (int wanted : {1, 2}) {
    if (wanted > available) continue;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    for (int cpu = first, taken = 0; taken < wanted; ++cpu)
      if (CPU_ISSET(cpu, &original)) {
        CPU_SET(cpu, &mask);
        ++taken;
      }
    ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
    EXPECT_EQ(fenx::platform::logical_processor_count(), static_cast<unsigned>(wanted));
    // The speed policy plans within the mask: balanced on one or two
    // processors is one thread, fast on two is two.
    EXPECT_EQ(fenx::thread_count_for(fenx::Speed::balanced, std::nullopt,
                                     fenx::platform::logical_processor_count()),
              1u);
    EXPECT_EQ(
        fenx::thread_count_for(fenx::Speed::fast, std::nullopt, fenx::platform::logical_processor_count()),
        static_cast<uint64_t>(wanted));
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
}

TEST(ProcessorCount, CpuQuotaRoundsUp) {
  using fenx::platform::processors_of_cpu_quota;
  EXPECT_EQ(processors_of_cpu_quota(100000, 100000), 1u);
  EXPECT_EQ(processors_of_cpu_quota(150000, 100000), 2u);
  EXPECT_EQ(processors_of_cpu_quota(50000, 100000), 1u);
  EXPECT_EQ(processors_of_cpu_quota(400000, 100000), 4u);
  EXPECT_EQ(processors_of_cpu_quota(-1, 100000), std::nullopt);
  EXPECT_EQ(processors_of_cpu_quota(100000, 0), std::nullopt);
}

// Control groups as /proc/self/cgroup names them, under a folder laid out
// like /sys/fs/cgroup: the tightest quota on the group's path counts.
TEST(ProcessorCount, ControlGroupQuotaIsFoundForBothHierarchies) {
  testsupport::TempDir root;
  using fenx::platform::cgroup_cpu_limit;
  // cgroup v2: no limit at the top, 2.5 processors for the service, 1 for
  // the container inside it.
  root.write("v2/cpu.max", "max 100000\n");
  root.write("v2/system.slice/cpu.max", "250000 100000\n");
  root.write("v2/system.slice/box/cpu.max", "max 100000\n");
  EXPECT_EQ(cgroup_cpu_limit("0::/system.slice/box\n", root.path() / "v2"), 3u);
  root.write("v2/system.slice/box/cpu.max", "100000 100000\n");
  EXPECT_EQ(cgroup_cpu_limit("0::/system.slice/box\n", root.path() / "v2"), 1u);
  EXPECT_EQ(cgroup_cpu_limit("0::/\n", root.path() / "v2"), std::nullopt);
  // cgroup v1, mounted under "cpu,cpuacct" or "cpu".
  root.write("v1/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "200000\n");
  root.write("v1/cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n");
  root.write("v1/cpu,cpuacct/cpu.cfs_quota_us", "-1\n");
  root.write("v1/cpu,cpuacct/cpu.cfs_period_us", "100000\n");
  const std::string v1 = "12:memory:/docker/abc\n4:cpu,cpuacct:/docker/abc\n1:name=systemd:/docker/abc\n";
  EXPECT_EQ(cgroup_cpu_limit(v1, root.path() / "v1"), 2u);
  root.write("v1/cpu/cpu.cfs_quota_us", "-1\n");
  root.write("v1/cpu/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(cgroup_cpu_limit("3:cpu:/\n", root.path() / "v1"), std::nullopt);
  // Nothing readable: no quota.
  EXPECT_EQ(cgroup_cpu_limit("garbage\n", root.path() / "none"), std::nullopt);
}

}  // namespace
