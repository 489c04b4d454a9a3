#pragma once
// The system's own text for an error number, as fenx shows it everywhere:
// "No such file or directory (os error 2)".
#include <string>

namespace fenx {

std::string system_error_text(int error_number);

}  // namespace fenx
