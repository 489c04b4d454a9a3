#include "platform/process.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/memory.h"

namespace fenx::platform {

namespace {
// "Below normal" on this platform: a nice value of 10 leaves foreground work
// its share of the processor without starving the process.
constexpr int kBelowNormalNice = 10;
}  // namespace

void lower_process_priority() {
  int current = getpriority(PRIO_PROCESS, 0);
  if (current < kBelowNormalNice) (void)setpriority(PRIO_PROCESS, 0, kBelowNormalNice);
}

namespace {

// The affinity mask is asked for with room for this many processors first,
// more when the system has more.
constexpr int kFirstMaskProcessors = 1024;
constexpr int kMostMaskProcessors = 1 << 20;

unsigned affinity_processor_count() {
  for (int size = kFirstMaskProcessors; size <= kMostMaskProcessors; size *= 2) {
    cpu_set_t* mask = CPU_ALLOC(size);
    if (mask == nullptr) return 0;
    const size_t bytes = CPU_ALLOC_SIZE(size);
    CPU_ZERO_S(bytes, mask);
    const int rc = sched_getaffinity(0, bytes, mask);
    const int count = rc == 0 ? CPU_COUNT_S(bytes, mask) : 0;
    CPU_FREE(mask);
    if (rc == 0) return static_cast<unsigned>(count);
    if (errno != EINVAL) return 0;
  }
  return 0;
}

std::optional<std::string> read_small_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<long long> parse_integer(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 18) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// "max 100000" or "150000 100000" (cgroup v2 cpu.max).
std::optional<unsigned> quota_of_cpu_max(const std::filesystem::path& file) {
  auto text = read_small_file(file);
  if (!text) return std::nullopt;
  const size_t blank = text->find(' ');
  if (blank == std::string::npos || text->compare(0, blank, "max") == 0) return std::nullopt;
  auto quota = parse_integer(std::string_view(*text).substr(0, blank));
  auto period = parse_integer(std::string_view(*text).substr(blank + 1));
  if (!quota || !period) return std::nullopt;
  return processors_of_cpu_quota(*quota, *period);
}

// cpu.cfs_quota_us ("-1" for none) over cpu.cfs_period_us (cgroup v1).
std::optional<unsigned> quota_of_cfs_files(const std::filesystem::path& folder) {
  auto quota_text = read_small_file(folder / "cpu.cfs_quota_us");
  auto period_text = read_small_file(folder / "cpu.cfs_period_us");
  if (!quota_text || !period_text) return std::nullopt;
  auto quota = parse_integer(*quota_text);
  auto period = parse_integer(*period_text);
  if (!quota || !period) return std::nullopt;
  return processors_of_cpu_quota(*quota, *period);
}

void keep_tighter(std::optional<unsigned>& limit, std::optional<unsigned> found) {
  if (found && (!limit || *found < *limit)) limit = found;
}

// A group's quota applies to every group below it: each folder from the
// group's own up to the hierarchy's root is looked at.
template <class Read>
void walk_up(const std::filesystem::path& root, const std::string& group, std::optional<unsigned>& limit,
             Read&& read) {
  std::filesystem::path relative = std::filesystem::path(group).relative_path();
  for (;;) {
    keep_tighter(limit, read(root / relative));
    if (relative.empty()) break;
    relative = relative.parent_path();
  }
}

}  // namespace

std::optional<unsigned> processors_of_cpu_quota(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return std::nullopt;
  const long long processors = (quota + period - 1) / period;
  return static_cast<unsigned>(std::min<long long>(processors, 1LL << 20));
}

std::optional<unsigned> cgroup_cpu_limit(const std::string& proc_cgroup,
                                         const std::filesystem::path& cgroup_root) {
  std::optional<unsigned> limit;
  std::istringstream lines(proc_cgroup);
  std::string line;
  while (std::getline(lines, line)) {
    // "hierarchy-id:controllers:path"; v2 is "0::path".
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string group = line.substr(second + 1);
    if (controllers.empty()) {
      walk_up(cgroup_root, group, limit,
              [](const std::filesystem::path& f) { return quota_of_cpu_max(f / "cpu.max"); });
      continue;
    }
    std::istringstream names(controllers);
    std::string name;
    bool has_cpu = false;
    while (std::getline(names, name, ',')) has_cpu = has_cpu || name == "cpu";
    if (!has_cpu) continue;
    // Mounted under the controller list's own name, or "cpu" beside it.
    for (const std::string& mount : {controllers, std::string("cpu")})
      walk_up(cgroup_root / mount, group, limit, quota_of_cfs_files);
  }
  return limit;
}

unsigned logical_processor_count() {
  unsigned n = affinity_processor_count();
  if (n == 0) {
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    n = online > 0 ? static_cast<unsigned>(online) : 0;
  }
  if (n == 0) return 0;
  if (auto own = read_small_file("/proc/self/cgroup")) {
    if (auto quota = cgroup_cpu_limit(*own, "/sys/fs/cgroup"); quota && *quota < n) n = *quota;
  }
  return n;
}

void keep_freed_heap_for_reuse(size_t bytes) { keep_freed_heap_up_to(bytes); }

double thread_cpu_seconds() {
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0.0;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::filesystem::path executable_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

std::optional<std::string> env_var(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

void end_process(int status) {
  if (kFreeEverythingAtExit) std::exit(status);
  (void)std::fflush(nullptr);
  std::_Exit(status);
}

void set_env_var(const char* name, const std::string& value) { (void)setenv(name, value.c_str(), 1); }

namespace {

constexpr auto kStopSignals =
    std::to_array<int>({SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM});
// No write open, a write open, or (a signal number) a write open that a stop
// signal arrived during.
constexpr int kNoWrite = 0;
constexpr int kWriting = -1;
std::atomic<int> g_write_state{kNoWrite};
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

// Ends the process by `signal` with its default action, as if it had never
// been caught, so that the parent sees the signal in the exit status.
void end_by_signal(int signal) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal, &default_action, nullptr);
  raise(signal);  // in the handler: delivered once the handler returns
}

void on_stop_signal(int signal) {
  int state = kWriting;
  if (g_write_state.compare_exchange_strong(state, signal)) return;
  if (state > 0) return;  // one is already waiting for the write to end
  end_by_signal(signal);
}

}  // namespace

void widen_pipe(int fd, size_t bytes) {
#ifdef F_SETPIPE_SZ
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
  const int current = fcntl(fd, F_GETPIPE_SZ);
  const int wanted = static_cast<int>(std::min<size_t>(bytes, INT_MAX));
  if (current >= 0 && current < wanted) (void)fcntl(fd, F_SETPIPE_SZ, wanted);
#else
  (void)fd;
  (void)bytes;
#endif
}

void finish_lines_before_stop_signals() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kStopSignals) {
      struct sigaction previous {};
      // A signal that the parent set to be ignored stays ignored.
      if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
      sigaction(signal, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

WholeWrite::WholeWrite() { g_write_state.store(kWriting); }

WholeWrite::~WholeWrite() {
  const int state = g_write_state.exchange(kNoWrite);
  if (state > 0) {
    end_by_signal(state);
    std::_Exit(128 + state);
  }
}

}  // namespace fenx::platform
