/*
 * Builds the write error text from the displayed path and the system's description of the error
 * number.
 */
#include "bin/write_error_text.h"

#include "platform/files.h"
#include "util/system_error_text.h"

namespace fenx {

std::string write_error_text(const std::filesystem::path& path, int error_number) {
  return "write " + display_path(path) + ": " + system_error_text(error_number);
}

}  // namespace fenx
