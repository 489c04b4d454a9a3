#pragma once
// The taxonomy built into the program, as JSON text in the taxonomy.json format.
#include <string_view>

namespace fenx {

std::string_view builtin_taxonomy_json();

}  // namespace fenx
