#pragma once
// One file fetched over HTTPS into the models folder: streamed to a
// temporary file beside the destination, checked, then renamed into place,
// so the destination is always either the old file or a complete new one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "util/result.h"

namespace fenx {

// How long a transfer may wait before it gives up.
struct TransferLimits {
  long connect_timeout_seconds = 30;
  // A transfer that receives nothing for this long ends with an error.
  long stall_seconds = 60;
};

// Fetches `url` (HTTPS only, also on redirects, at most 10 of them; TLS
// checked against the built-in roots plus the file named by FENX_CA_BUNDLE)
// to `destination`. Progress lines go to `log`. Fails when fewer than
// `min_size` bytes arrive, when the body does not match an announced
// content-length, or when `sha256` is given and the digest differs. Error
// texts are the client's or the system's, without the address.
Status http_download(const std::string& url, const std::filesystem::path& destination, uint64_t min_size,
                     std::optional<std::string_view> sha256, std::ostream& log,
                     const TransferLimits& limits = {});

// The destination with its last extension replaced by "part".
std::filesystem::path temporary_download_path(const std::filesystem::path& destination);

// A content-length value: visible ASCII, spaces and tabs only, an unsigned
// 64-bit decimal number with an optional leading "+". Nothing otherwise.
std::optional<uint64_t> parse_content_length(std::string_view value);

// Bytes as decimal megabytes with one decimal, as shown to people.
std::string megabytes(uint64_t bytes);

}  // namespace fenx
