/*
 * Binds libzip at run time into one process-wide table of function pointers that the archive
 * readers call through. The first call to zip_library() tries the load, and every later call
 * returns the same table, or null if it failed.
 */
#include "extraction/zip_library.h"

#include <mutex>

#include "platform/dynamic_library.h"

namespace fenx {

namespace {

// The shared object's name on this platform (its soname).
constexpr const char* kZipLibraryFile = "libzip.so.4";

bool load(ZipLibrary& z) {
  auto lib = platform::DynamicLibrary::open(kZipLibraryFile);
  if (!lib.ok()) return false;
  // The && chain stops at the first symbol that cannot be bound, so one missing function fails the
  // whole load.
  return lib->bind("zip_error_init", z.error_init) && lib->bind("zip_error_fini", z.error_fini) &&
         lib->bind("zip_source_buffer_create", z.source_buffer_create) &&
         lib->bind("zip_source_free", z.source_free) &&
         lib->bind("zip_open_from_source", z.open_from_source) && lib->bind("zip_discard", z.discard) &&
         lib->bind("zip_get_num_entries", z.get_num_entries) && lib->bind("zip_get_name", z.get_name) &&
         lib->bind("zip_name_locate", z.name_locate) && lib->bind("zip_stat_init", z.stat_init) &&
         lib->bind("zip_stat_index", z.stat_index) && lib->bind("zip_fopen_index", z.fopen_index) &&
         lib->bind("zip_fread", z.fread) && lib->bind("zip_fclose", z.fclose);
}

}  // namespace

const ZipLibrary* zip_library() {
  static std::once_flag once;
  static ZipLibrary library{};
  static bool loaded = false;
  // Concurrent first callers wait on this one attempt; a failed load is never retried.
  std::call_once(once, [] { loaded = load(library); });
  return loaded ? &library : nullptr;
}

}  // namespace fenx
