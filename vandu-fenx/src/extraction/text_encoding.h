#pragma once
// Texts that arrive in UTF-16: Windows editors save "Unicode" text as UTF-16
// with a byte-order mark. Such a file is text, converted to UTF-8 before it
// is analysed; every other file's text is read as UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace fenx {

enum class Utf16Order { little_endian, big_endian };

// The byte order of a UTF-16 text: a byte-order mark followed by code units
// with few flaws (an odd byte at the end, a lone surrogate, a U+0000): one,
// and one more per 1,024 units. Nothing for anything else, so binary data
// that happens to start with FF FE stays binary.
std::optional<Utf16Order> utf16_text_order(std::string_view bytes);

// A file's text as UTF-8: a UTF-16 text without its mark, converted, each
// flaw becoming U+FFFD; other bytes decoded as UTF-8 with U+FFFD for invalid
// sequences.
std::string decode_file_text(std::string_view bytes);

}  // namespace fenx
