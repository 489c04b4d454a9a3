#pragma once
// Overlapping character windows over a long text, for chunk embeddings.
#include <string>
#include <string_view>
#include <vector>

namespace fenx {

// Windows of 1,500 characters (Unicode scalar values) starting every 1,300
// characters, over the text's first 10,600 characters: at most 8 windows,
// none for texts of 1,700 characters or fewer. A window never splits a
// character.
std::vector<std::string> chunk_text(std::string_view text);

}  // namespace fenx
