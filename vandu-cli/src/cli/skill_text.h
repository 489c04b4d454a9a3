#pragma once
// The built-in instruction text for coding agents, installed as SKILL.md.
#include <string_view>

namespace vandu {

// Markdown with a small front matter; every line ends in CR LF.
std::string_view skill_text();

}  // namespace vandu
