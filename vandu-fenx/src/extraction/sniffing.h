#pragma once
// What a file's bytes are: the road the item takes, the MIME type its record
// reports and the vote that describes the file kind itself. Looks only at the
// content, never at a name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/record.h"

namespace fenx {

enum class FileKind { Image, Pdf, Office, Text, Archive, Binary };

struct SniffResult {
  FileKind kind = FileKind::Binary;
  std::optional<std::string> mime;
  std::vector<Signal> signals;  // at most one, always stage A-file
};

inline constexpr std::string_view kMimeDocx =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
inline constexpr std::string_view kMimeXlsx =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
inline constexpr std::string_view kMimePptx =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation";

// Never fails and keeps no state.
SniffResult sniff_kind(std::string_view bytes);

}  // namespace fenx
