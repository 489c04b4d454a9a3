#pragma once
// Trimming for the detectors: Unicode white space, and the invisible format
// characters that copying leaves beside it (a byte-order mark, zero-width
// spaces and joiners, direction marks), removed at both ends: a link, a code
// or a document is the same with them. Only the characters at the two ends
// are decoded, so a long text costs nothing; bytes that are not valid UTF-8
// stop the trimming where they stand.
#include <cstddef>
#include <string_view>

namespace fenx {

std::string_view trim_text(std::string_view text);

// Length of the UTF-8 sequence at text[i] and its scalar in out; for bytes
// that are not a valid sequence, 1 and a value above U+10FFFF.
size_t decode_utf8_at(std::string_view text, size_t i, char32_t& out);

}  // namespace fenx
