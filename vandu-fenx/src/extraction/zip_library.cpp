#include "extraction/zip_library.h"

#include <mutex>

#include "platform/dynamic_library.h"

namespace fenx {

namespace {

// The shared object's name on this platform (its soname).
constexpr const char* kZipLibraryFile = "libzip.so.4";

template <class Fn>
bool bind(const platform::DynamicLibrary& lib, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(lib.symbol(name));
  return slot != nullptr;
}

bool load(ZipLibrary& z) {
  auto lib = platform::DynamicLibrary::open(kZipLibraryFile);
  if (!lib.ok()) return false;
  return bind(*lib, "zip_error_init", z.error_init) && bind(*lib, "zip_error_fini", z.error_fini) &&
         bind(*lib, "zip_source_buffer_create", z.source_buffer_create) &&
         bind(*lib, "zip_source_free", z.source_free) &&
         bind(*lib, "zip_open_from_source", z.open_from_source) && bind(*lib, "zip_discard", z.discard) &&
         bind(*lib, "zip_get_num_entries", z.get_num_entries) && bind(*lib, "zip_get_name", z.get_name) &&
         bind(*lib, "zip_name_locate", z.name_locate) && bind(*lib, "zip_stat_init", z.stat_init) &&
         bind(*lib, "zip_stat_index", z.stat_index) && bind(*lib, "zip_fopen_index", z.fopen_index) &&
         bind(*lib, "zip_fread", z.fread) && bind(*lib, "zip_fclose", z.fclose);
}

}  // namespace

const ZipLibrary* zip_library() {
  static std::once_flag once;
  static ZipLibrary library{};
  static bool loaded = false;
  std::call_once(once, [] { loaded = load(library); });
  return loaded ? &library : nullptr;
}

}  // namespace fenx
