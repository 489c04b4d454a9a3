#include "util/system_error_text.h"

#include <cstring>

namespace fenx {

std::string system_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace fenx
