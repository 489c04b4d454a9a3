#pragma once
// libcurl, bound at run time on first use. Linking it outright would make
// every start of fenx pay for loading it and its two dozen dependencies,
// although only downloads need it.
#include <curl/curl.h>

#include "util/result.h"

namespace fenx {

struct CurlLibrary {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
};

// Loaded (and globally initialised) once per process; the error says why
// the library could not be had.
Result<const CurlLibrary*> curl_library();

}  // namespace fenx
