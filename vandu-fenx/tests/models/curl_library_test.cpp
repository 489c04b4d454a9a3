// An option the loaded libcurl refuses ends the transfer with an error that
// names what the download needed, instead of going on without it.
#include "models/curl_library.h"

#include <gtest/gtest.h>

#include <string>

namespace fenx {
namespace {

// A stand-in for the library: refuses the one option it is told to, with
// the code it is told to, and takes every other.
CURLoption refused_option = CURLOPT_URL;
CURLcode refusal = CURLE_OK;

CURLcode stand_in_setopt(CURL*, CURLoption option, ...) {
  return option == refused_option ? refusal : CURLE_OK;
}
const char* stand_in_strerror(CURLcode code) {
  return code == CURLE_UNKNOWN_OPTION ? "An unknown option was passed in to libcurl" : "refused";
}
char* stand_in_version() {
  static char text[] = "libcurl/7.74.0";
  return text;
}

CurlLibrary stand_in() {
  CurlLibrary lib{};
  lib.easy_setopt = &stand_in_setopt;
  lib.easy_strerror = &stand_in_strerror;
  lib.version = &stand_in_version;
  return lib;
}

struct RefusalCase {
  CURLoption option;
  CURLcode code;
  const char* feature;
};

TEST(SetCurlOption, ARefusedOptionFailsNamingTheFeatureAndTheLibrary) {
  const RefusalCase cases[] = {
      {CURLOPT_REDIR_PROTOCOLS_STR, CURLE_UNKNOWN_OPTION, "HTTPS-only redirects (libcurl 7.85)"},
      {CURLOPT_PROTOCOLS_STR, CURLE_UNKNOWN_OPTION, "HTTPS-only transfers (libcurl 7.85)"},
      {CURLOPT_CAINFO_BLOB, CURLE_NOT_BUILT_IN, "root certificates from memory (libcurl 7.77)"},
      {CURLOPT_SSL_VERIFYHOST, CURLE_BAD_FUNCTION_ARGUMENT, "host name checks"},
  };
  const CurlLibrary lib = stand_in();
  for (const RefusalCase& c : cases) {
    refused_option = c.option;
    refusal = c.code;
    const Status set = set_curl_option(lib, nullptr, CurlOption{c.option, c.feature}, "https");
    ASSERT_FALSE(set.ok()) << c.feature;
    EXPECT_EQ(set.error(), std::string("the HTTPS client (libcurl/7.74.0) does not support ") + c.feature +
                               ": " + stand_in_strerror(c.code));
  }
}

TEST(SetCurlOption, AnOptionTakenSucceeds) {
  const CurlLibrary lib = stand_in();
  refused_option = CURLOPT_REDIR_PROTOCOLS_STR;
  refusal = CURLE_UNKNOWN_OPTION;
  EXPECT_TRUE(set_curl_option(lib, nullptr, CurlOption{CURLOPT_FOLLOWLOCATION, "redirects"}, 1L).ok());
  EXPECT_TRUE(set_curl_option(lib, nullptr, CurlOption{CURLOPT_MAXREDIRS, "a redirect limit"}, 10L).ok());
}

}  // namespace
}  // namespace fenx
