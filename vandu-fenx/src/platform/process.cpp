#include "platform/process.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

unsigned logical_processor_count() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned>(n) : 0;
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

}  // namespace fenx::platform
