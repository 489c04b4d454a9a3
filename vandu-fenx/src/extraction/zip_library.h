#pragma once
// libzip, bound at run time on the first archive read. Linking it outright
// would make every start of fenx load it and the cryptography library it
// needs (tens of thousands of relocations), although only office documents
// and archives are read with it.
#include <zip.h>

namespace fenx {

struct ZipLibrary {
  void (*error_init)(zip_error_t*);
  void (*error_fini)(zip_error_t*);
  zip_source_t* (*source_buffer_create)(const void*, zip_uint64_t, int, zip_error_t*);
  void (*source_free)(zip_source_t*);
  zip_t* (*open_from_source)(zip_source_t*, int, zip_error_t*);
  void (*discard)(zip_t*);
  zip_int64_t (*get_num_entries)(zip_t*, zip_flags_t);
  const char* (*get_name)(zip_t*, zip_uint64_t, zip_flags_t);
  zip_int64_t (*name_locate)(zip_t*, const char*, zip_flags_t);
  void (*stat_init)(zip_stat_t*);
  int (*stat_index)(zip_t*, zip_uint64_t, zip_flags_t, zip_stat_t*);
  zip_file_t* (*fopen_index)(zip_t*, zip_uint64_t, zip_flags_t);
  zip_int64_t (*fread)(zip_file_t*, void*, zip_uint64_t);
  int (*fclose)(zip_file_t*);
};

// Loaded once per process; null when the library or one of its functions
// is missing, and then no archive can be opened.
const ZipLibrary* zip_library();

}  // namespace fenx
