/*
 * Downloads one file with libcurl and only renames it into place after every check passes.
 * http_download gathers the root certificates, and perform configures a libcurl handle whose
 * header and body callbacks share one Transfer record through HEADERDATA and WRITEDATA. The body
 * streams into the ".part" file beside the destination. Back in http_download the file is closed,
 * its byte count is compared with the announced length and the minimum size, and its digest with
 * the pinned one. Each failed check removes the temporary file. A reason recorded by a callback is
 * reported in place of libcurl's own error.
 */
#include "models/http_download.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>

#include "models/ca_bundle.h"
#include "models/curl_library.h"
#include "models/sha256_file.h"
#include "platform/process.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

constexpr long kMaxRedirects = 10;
constexpr long kTransferBufferBytes = 65'536;
// Progress is printed at most once per 10 percentage points.
constexpr unsigned kProgressStepPercent = 10;
// Responses with a status in 400–599 are stopped once their headers end, before any body is
// written.
constexpr long kFirstErrorStatus = 400;
constexpr long kLastErrorStatus = 599;
constexpr std::string_view kExtraCaSetting = "FENX_CA_BUNDLE";

// The trusted roots: the built-in set plus the extra file of the setting.
Result<std::string> trusted_roots() {
  // The built-in set comes first, and a newline keeps its last certificate apart from the first
  // one in the extra file. When the setting is unset or empty, only the built-in set is used. An
  // unreadable file is an error that names the setting and the path.
  std::string roots(builtin_root_certificates());
  auto extra = platform::env_var(std::string(kExtraCaSetting).c_str());
  if (extra && !extra->empty()) {
    std::ifstream in(*extra, std::ios::binary);
    if (!in) return make_error(std::string(kExtraCaSetting) + " " + *extra + ": " + std::strerror(errno));
    roots += "\n";
    roots.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return roots;
}

// Folds ASCII letters only, because header field names are compared without regard to case.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

struct Transfer {
  CURL* curl = nullptr;
  const CurlLibrary* lib = nullptr;
  fs::path temporary;
  std::ostream* log = nullptr;
  std::FILE* file = nullptr;
  // A callback sets this and returns 0, which makes libcurl abort the transfer.
  std::optional<std::string> failure;  // our own reason to stop the transfer
  // Absent when the current response sent no content-length, or an unparsable one; the length
  // check after the transfer is then skipped.
  std::optional<uint64_t> length;
  uint64_t received = 0;
  uint64_t last_percent = 0;

  // The file is opened lazily, on the first body bytes, so a response refused at its headers
  // leaves no temporary file. Opening with "wb" truncates any earlier ".part" file.
  bool open_file() {
    if (file) return true;
    file = std::fopen(temporary.c_str(), "wb");
    if (!file) failure = std::strerror(errno);
    return file != nullptr;
  }

  void progress() {
    if (!length) return;
    // Example: with a length of 1,000,000 and 250,000 bytes received, percent is 25. A line is
    // printed when 25 ≥ last_percent + 10, and the next line then waits for 35. A zero length
    // divides by 1 instead.
    uint64_t percent = received * 100 / (*length > 0 ? *length : 1);
    if (percent < last_percent + kProgressStepPercent) return;
    *log << "  " << percent << "% (" << megabytes(received) << " / " << megabytes(*length) << " MB)\n";
    log->flush();
    last_percent = percent;
  }
};

// libcurl calls this once per header line, including the status line and the blank line that ends
// each response's headers. Returning fewer bytes than it was given aborts the transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response (after a redirect): its own headers count, not the last one's.
    t->length.reset();
  } else if (line.empty()) {
    // At the blank line the status of this response is known. Redirect responses pass, and libcurl
    // follows them.
    long status = 0;
    t->lib->easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= kFirstErrorStatus && status <= kLastErrorStatus) {
      t->failure = "http status: " + std::to_string(status);
      return 0;
    }
  } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
    if (equals_ignoring_case(line.substr(0, colon), "content-length"))
      t->length = parse_content_length(line.substr(colon + 1));
  }
  return bytes;
}

// Every chunk must be written whole, or the transfer is aborted with the reason in `failure`.
// fwrite is retried after a write interrupted by a signal.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (!t->open_file()) return 0;
  size_t written = 0;
  while (written < bytes) {
    // errno is cleared so that a short write that sets no errno gets the generic text instead of
    // an old error.
    errno = 0;
    size_t n = std::fwrite(data + written, 1, bytes - written, t->file);
    if (n == 0) {
      if (errno == EINTR) continue;
      t->failure = errno != 0 ? std::strerror(errno) : "failed to write whole buffer";
      return 0;
    }
    written += n;
  }
  t->received += bytes;
  t->progress();
  return bytes;
}

void remove_quietly(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// Runs the request; the body lands in the temporary file.
Status perform(Transfer& t, const std::string& url, const std::string& roots, const TransferLimits& limits) {
  // The library pointer is stored in the Transfer so that the header callback can ask for the
  // response code.
  auto library = curl_library();
  if (!library.ok()) return std::move(library).take_error();
  const CurlLibrary& lib = **library;
  t.lib = &lib;
  // The handle is cleaned up on every return path, including the early ones for option failures.
  std::unique_ptr<CURL, void (*)(CURL*)> curl(lib.easy_init(), lib.easy_cleanup);
  if (!curl) return make_error("cannot start the HTTPS client");
  t.curl = curl.get();
  char error_text[CURL_ERROR_SIZE] = {0};
  // CURL_BLOB_COPY makes libcurl keep its own copy of the roots. The const_cast only fits the
  // blob's non-const field.
  curl_blob blob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_COPY};
  CURL* c = curl.get();
  Status set = {};
  // Only the first failing option is kept; after it the remaining options are skipped. The feature
  // text is passed to set_curl_option with the option.
  const auto option = [&](CURLoption name, const char* feature, auto value) {
    if (set.ok()) set = set_curl_option(lib, c, CurlOption{name, feature}, value);
  };
  option(CURLOPT_URL, "the address", url.c_str());
  option(CURLOPT_HTTPGET, "GET requests", 1L);
  option(CURLOPT_PROTOCOLS_STR, "HTTPS-only transfers (libcurl 7.85)", "https");
  option(CURLOPT_REDIR_PROTOCOLS_STR, "HTTPS-only redirects (libcurl 7.85)", "https");
  option(CURLOPT_FOLLOWLOCATION, "redirects", 1L);
  option(CURLOPT_MAXREDIRS, "a redirect limit", kMaxRedirects);
  // Only the built-in roots (and the extra file) are trusted, never the
  // machine's own store.
  option(CURLOPT_CAINFO, "leaving out the system's root certificates", nullptr);
  // The default file and directory are cleared so that the blob below is the only source of root
  // certificates.
  option(CURLOPT_CAPATH, "leaving out the system's root certificates", nullptr);
  option(CURLOPT_CAINFO_BLOB, "root certificates from memory (libcurl 7.77)", &blob);
  option(CURLOPT_SSL_VERIFYPEER, "certificate checks", 1L);
  option(CURLOPT_SSL_VERIFYHOST, "host name checks", 2L);
  option(CURLOPT_CONNECTTIMEOUT, "a connection time-out", limits.connect_timeout_seconds);
  // Together with the next option: less than 1 byte per second for stall_seconds aborts the
  // transfer.
  option(CURLOPT_LOW_SPEED_LIMIT, "a stall time-out", 1L);
  option(CURLOPT_LOW_SPEED_TIME, "a stall time-out", limits.stall_seconds);
  option(CURLOPT_NOSIGNAL, "transfers without signals", 1L);
  option(CURLOPT_BUFFERSIZE, "a transfer buffer size", kTransferBufferBytes);
  // error_text lives on this stack frame, which outlasts easy_perform.
  option(CURLOPT_ERRORBUFFER, "error texts", error_text);
  option(CURLOPT_HEADERFUNCTION, "reading headers", &on_header);
  option(CURLOPT_HEADERDATA, "reading headers", &t);
  option(CURLOPT_WRITEFUNCTION, "receiving the body", &on_body);
  option(CURLOPT_WRITEDATA, "receiving the body", &t);
  if (!set.ok()) return set;

  CURLcode code = lib.easy_perform(c);
  // A callback's own reason comes first, because the abort it caused shows up in libcurl only as a
  // generic write error.
  if (t.failure) return make_error(*t.failure);
  if (code != CURLE_OK) {
    // A body cut short must never be mistaken for a whole one later.
    if (code == CURLE_PARTIAL_FILE) {
      if (t.file) std::fclose(t.file);
      t.file = nullptr;
      remove_quietly(t.temporary);
    }
    // libcurl's detailed text is preferred, and the generic text for the code is used when the
    // buffer stayed empty.
    return make_error(error_text[0] != '\0' ? error_text : lib.easy_strerror(code));
  }
  // A successful response with no body never opened the file. Creating it here gives the rename a
  // source, and the minimum-size check then decides.
  if (!t.open_file()) return make_error(*t.failure);
  return {};
}

}  // namespace

std::string megabytes(uint64_t bytes) {
  char text[64];
  // Example: 1,234,567 bytes gives "1.2".
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
  return text;
}

fs::path temporary_download_path(const fs::path& destination) {
  fs::path temporary = destination;
  // Example: "model.onnx" gives "model.part", and "a.tar.gz" gives "a.tar.part".
  temporary.replace_extension("part");
  return temporary;
}

std::optional<uint64_t> parse_content_length(std::string_view value) {
  // Control characters and bytes outside ASCII are refused anywhere in the value.
  for (char c : value)
    if (!(c == ' ' || c == '\t' || (c >= 0x21 && c <= 0x7E))) return std::nullopt;
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  uint64_t number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // Refuses a digit that would overflow: "18446744073709551615" parses, while
    // "18446744073709551616" gives nothing.
    if (number > (UINT64_MAX - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  return number;
}

Status http_download(const std::string& url, const fs::path& destination, uint64_t min_size,
                     std::optional<std::string_view> sha256, std::ostream& log,
                     const TransferLimits& limits) {
  auto roots = trusted_roots();
  if (!roots) return std::move(roots).take_error();
  Transfer t;
  t.temporary = temporary_download_path(destination);
  t.log = &log;
  Status performed = perform(t, url, *roots, limits);
  // A failed close counts as an error only when the transfer itself succeeded, so that an earlier
  // reason is kept.
  if (t.file && std::fclose(t.file) != 0 && performed) performed = make_error(std::strerror(errno));
  t.file = nullptr;
  if (!performed) return performed;

  // Example: 900 bytes received against an announced 1000 fails. Only the last response's length
  // counts, because the header callback resets it for each new response.
  if (t.length && t.received != *t.length) {
    remove_quietly(t.temporary);
    return make_error("received " + std::to_string(t.received) + " bytes, but the server announced " +
                      std::to_string(*t.length));
  }
  if (t.received < min_size) {
    remove_quietly(t.temporary);
    return make_error("file too small (" + std::to_string(t.received) + " bytes, expected \u2265 " +
                      std::to_string(min_size) + ")");
  }
  if (sha256) {
    auto digest = sha256_file(t.temporary);
    // The digest is compared as an exact string, so the pinned text must match sha256_file's
    // output character for character.
    if (!digest || *digest != *sha256) {
      remove_quietly(t.temporary);
      return make_error(destination.filename().string() +
                        ": SHA-256 digest does not match the pinned digest" +
                        (digest ? " (got " + *digest + ")" : ": " + digest.error()));
    }
  }
  std::error_code ec;
  // On a failed rename the ".part" file stays behind, and the old destination is left untouched.
  fs::rename(t.temporary, destination, ec);
  if (ec) return make_error(ec.message());
  log << "  done (" << megabytes(t.received) << " MB)\n";
  log.flush();
  return {};
}

}  // namespace fenx
