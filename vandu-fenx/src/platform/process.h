#pragma once
// The few operating-system services fenx needs, behind names of its own.
#include <filesystem>
#include <optional>
#include <string>

namespace fenx::platform {

// Lowers the scheduling priority of the running process below normal.
// Failures are ignored: the process then keeps its inherited priority.
void lower_process_priority();

// Number of logical processors the system reports; 0 when unknown.
unsigned logical_processor_count();

// Full path of the running executable; empty when it cannot be found.
std::filesystem::path executable_path();

// The value of an environment variable, or nothing when it is unset.
std::optional<std::string> env_var(const char* name);

// Sets an environment variable of the running process. Only safe while no
// other thread may read the environment, so only at start-up.
void set_env_var(const char* name, const std::string& value);

}  // namespace fenx::platform
