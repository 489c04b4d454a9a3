#pragma once
// Plain text of an HTML page.
#include <optional>
#include <string>
#include <string_view>

namespace fenx {

// Removes script and style elements with their content, strips the remaining
// tags and tidies the text. Nothing when the page holds no usable text.
std::optional<std::string> html_to_text(std::string_view html);

}  // namespace fenx
