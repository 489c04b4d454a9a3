#pragma once
// The byte-level alphabet: each of the 256 byte values stands for one visible
// character, so that any byte string becomes printable text and back.
#include <string>
#include <string_view>

namespace fenx::tok {

std::string bytes_to_alphabet(std::string_view bytes);
// Characters outside the alphabet keep their own UTF-8 bytes.
std::string alphabet_to_bytes(std::string_view text);

}  // namespace fenx::tok
