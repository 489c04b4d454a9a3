#pragma once
// Loading a shared library at run time and finding its symbols.
#include <filesystem>
#include <string>

#include "util/result.h"

namespace fenx::platform {

// A library loaded for the rest of the process: it is never unloaded, so
// symbols taken from it stay valid.
class DynamicLibrary {
 public:
  // Loads the library at `path`; the error is the system's text.
  static Result<DynamicLibrary> open(const std::filesystem::path& path);

  // The address of an exported symbol, or null when there is none.
  void* symbol(const char* name) const;

  // Sets `slot` to the exported function `name`; false when there is none.
  template <class Fn>
  bool bind(const char* name, Fn& slot) const {
    slot = reinterpret_cast<Fn>(symbol(name));
    return slot != nullptr;
  }

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

}  // namespace fenx::platform
