#pragma once
// The few operating-system services fenx needs, behind names of its own.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace fenx::platform {

// Whether this is a build under the address sanitizer, which brings its own
// allocator and runs a leak check at exit.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizerBuild = true;
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif

// Whether the process must free everything before it ends.
inline constexpr bool kFreeEverythingAtExit = kAddressSanitizerBuild;

// Lowers the scheduling priority of the running process below normal.
// Failures are ignored: the process then keeps its inherited priority.
void lower_process_priority();

// Number of processors this process may run on: those of its affinity mask
// (taskset, a container's CPU set), fewer still when its control group holds
// a CPU quota (a container limited to 1.5 processors counts 2). 0 when unknown.
unsigned logical_processor_count();

// The processors a CPU quota of `quota` microseconds per `period` allows,
// rounded up: cgroup v2 "cpu.max" ("max 100000" for no quota) and cgroup v1
// "cpu.cfs_quota_us" (-1 for none) over "cpu.cfs_period_us". Nothing when
// the quota sets no limit.
std::optional<unsigned> processors_of_cpu_quota(long long quota, long long period);

// The tightest CPU quota, in processors, of the control groups that
// `proc_cgroup` (the text of /proc/self/cgroup) names, looked up under
// `cgroup_root` (/sys/fs/cgroup) along each group's path up to the root,
// for cgroup v2 and v1 alike. Nothing when no group holds a quota.
std::optional<unsigned> cgroup_cpu_limit(const std::string& proc_cgroup,
                                         const std::filesystem::path& cgroup_root);

// CPU time the calling thread has used, in seconds.
double thread_cpu_seconds();

// Full path of the running executable; empty when it cannot be found.
std::filesystem::path executable_path();

// The value of an environment variable, or nothing when it is unset.
std::optional<std::string> env_var(const char* name);

// Ends the process with `status` once buffered output is written, without
// running the destructors of static objects and of loaded libraries. A
// process that held models would free them piece by piece, and the inference
// library's own teardown takes tens of milliseconds, all for memory the
// system takes back at once. Under the address sanitizer the process exits
// normally, so that its leak check still runs.
[[noreturn]] void end_process(int status);

// Keeps `object` until the process ends, where end_process lets it go with
// the rest of the process's memory instead of destroying it piece by piece.
// Where everything must be freed at exit it is destroyed here and now.
template <class T>
void keep_until_process_end(T&& object) {
  if constexpr (kFreeEverythingAtExit) {
    [[maybe_unused]] T last(std::forward<T>(object));
  } else {
    (void)new T(std::forward<T>(object));  // never deleted, on purpose
  }
}

// For a process that handles one item after another: memory freed after an
// item stays in the heap for the next one, up to `bytes`, instead of going
// back to the system and being asked for again (and faulted in page by page)
// for every item. Blocks of up to 32 MiB come from the heap.
void keep_freed_heap_for_reuse(size_t bytes);

// When `fd` is a pipe, asks for its buffer to hold at least `bytes`, so that
// a writer can put a large request in it whole and the reader takes it in a
// few reads rather than waking for every 64 KiB. Anything else, and a
// system that refuses (a size above its pipe-max-size, or the user's pipes
// holding their share of memory already), leaves things as they were.
void widen_pipe(int fd, size_t bytes);

// The signals that ask a process to stop (SIGHUP, SIGINT, SIGQUIT, SIGTERM,
// SIGUSR1, SIGUSR2, SIGALRM) end it as they would by default, but never in
// the middle of a line of output: one that arrives while a WholeWrite is open
// ends the process as soon as the write is done. Installed once per process;
// safe to call again.
void finish_lines_before_stop_signals();

// Marks the write of one whole line of output (by any thread; one at a time).
class WholeWrite {
 public:
  WholeWrite();
  ~WholeWrite();
  WholeWrite(const WholeWrite&) = delete;
  WholeWrite& operator=(const WholeWrite&) = delete;
};

// Sets an environment variable of the running process. Only safe while no
// other thread may read the environment, so only at start-up.
void set_env_var(const char* name, const std::string& value);

}  // namespace fenx::platform
