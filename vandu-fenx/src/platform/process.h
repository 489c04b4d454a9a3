#pragma once
// The few operating-system services fenx needs, behind names of its own.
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

// Number of logical processors the system reports; 0 when unknown.
unsigned logical_processor_count();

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

// Sets an environment variable of the running process. Only safe while no
// other thread may read the environment, so only at start-up.
void set_env_var(const char* name, const std::string& value);

}  // namespace fenx::platform
