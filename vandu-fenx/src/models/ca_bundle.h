#pragma once
// The root certificates that downloads trust, compiled into the program
// from the build machine's certificate bundle.
#include <string_view>

namespace fenx {

// PEM text of every built-in root certificate.
std::string_view builtin_root_certificates();

}  // namespace fenx
