#pragma once
// The vector object that `embed` prints: {"dim", "model", "vector"}, each
// element the exact double of its 32-bit float in shortest form.
#include <cstdio>
#include <string>
#include <vector>

#include "util/result.h"

namespace fenx {

// Pretty: two-space indents, one element per line. No final newline.
std::string render_embedding(const std::string& model, const std::vector<float>& vector, bool compact);

// Writes the rendered object and "\n" to `out`.
Status print_embedding(const std::string& model, std::vector<float> vector, bool compact,
                       std::FILE* out = stdout);

}  // namespace fenx
