#pragma once
// The two fixed system prompts of the labeler: one for texts (with four
// worked examples), one for images. Lines are joined by single line feeds,
// with none at the end.
#include <string>

namespace fenx {

const std::string& text_system_prompt();
const std::string& image_system_prompt();

}  // namespace fenx
