/*
 * Builds the error for commands this build does not offer yet.
 */
#include "commands/commands.h"

namespace vandu {

Error not_available(std::string_view command) {
  return Error("`" + std::string(command) + "` is not available in this build yet");
}

}  // namespace vandu
