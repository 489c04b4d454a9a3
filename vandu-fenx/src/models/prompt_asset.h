#pragma once
// The image prompt rows of the built-in taxonomy, baked by `prompts bake` and
// compiled into the program when the source tree has them. The registry
// reads whether there is one (a build without it needs the text tower even
// for the built-in taxonomy); the image stage reads the rows themselves.
#include <string_view>

namespace fenx {

// The baked prompt cache as JSON text; empty when the build had none, which
// then never fits a bank.
std::string_view builtin_prompt_asset();

}  // namespace fenx
