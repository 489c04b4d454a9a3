#pragma once
// libcurl, bound at run time on first use. Linking it outright would make
// every start of fenx pay for loading it and its two dozen dependencies,
// although only downloads need it.
#include <curl/curl.h>

#include <string>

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
  char* (*version)();
};

// One option of a transfer and what a download relies on it for, named in
// the error when the loaded libcurl refuses it (an older one lacks some, and
// a rule such as HTTPS-only redirects must not silently drop).
struct CurlOption {
  CURLoption option;
  const char* feature;
};

// Sets `option` to `value` (a long, a pointer or a callback, as libcurl
// takes it); the error names the feature and the library's version.
template <class Value>
Status set_curl_option(const CurlLibrary& lib, CURL* curl, CurlOption option, Value value) {
  const CURLcode code = lib.easy_setopt(curl, option.option, value);
  if (code == CURLE_OK) return {};
  return make_error(std::string("the HTTPS client (") + lib.version() + ") does not support " +
                    option.feature + ": " + lib.easy_strerror(code));
}

// Loaded (and globally initialised) once per process; the error says why
// the library could not be had.
Result<const CurlLibrary*> curl_library();

}  // namespace fenx
