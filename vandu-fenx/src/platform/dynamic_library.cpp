#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace fenx::platform {

Result<DynamicLibrary> DynamicLibrary::open(const std::filesystem::path& path) {
  // Symbols stay local so that two copies of a library cannot collide.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = ::dlerror();
    return make_error(reason ? reason : "unknown error");
  }
  return DynamicLibrary(handle);
}

void* DynamicLibrary::symbol(const char* name) const {
  ::dlerror();
  return ::dlsym(handle_, name);
}

}  // namespace fenx::platform
