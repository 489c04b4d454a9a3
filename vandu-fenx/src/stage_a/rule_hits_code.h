#pragma once
// Code that the code score cannot see, because its languages write few of
// the keywords, operators and line ends it counts: SQL statements,
// Dockerfiles, makefiles, style sheets, command lines, CMake scripts and
// Visual Basic procedures, each by the syntax that only it has.
#include <string_view>

namespace fenx {

// Called with a trimmed text.
bool is_code_by_syntax(std::string_view trimmed);

}  // namespace fenx
