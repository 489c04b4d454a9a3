#pragma once
// Standard base64 (alphabet A-Z a-z 0-9 + /, "=" padding, no line breaks).
#include <string>
#include <string_view>

namespace vandu {

std::string base64_encode(std::string_view bytes);

}  // namespace vandu
