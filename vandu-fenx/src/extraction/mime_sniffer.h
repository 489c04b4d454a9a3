#pragma once
// Content type from magic bytes. Plain text, JSON, source code, markup and
// empty content are not recognised: they have no magic, and callers treat
// "nothing" as the cue to look at the bytes as text.
#include <optional>
#include <string>
#include <string_view>

namespace fenx {

// The MIME type of the recognised format, or nothing. Legacy office files
// are told apart by the streams in their compound-file directory.
std::optional<std::string> sniff_mime(std::string_view bytes);

}  // namespace fenx
