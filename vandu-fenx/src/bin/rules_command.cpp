#include "bin/commands.h"

namespace fenx {

Status rules_command(std::optional<RulesCommand>) {
  return make_error("`rules` is not available in this build yet");
}

}  // namespace fenx
