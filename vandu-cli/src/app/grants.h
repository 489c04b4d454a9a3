#pragma once
// The deletion grant: whether `rm`, `tag-rm` or `purge` may run at all. It is
// decided once per run, before the vault is opened, also under --dry-run.
// The grant comes, in this order, from the capability in config.json, from
// the operation's environment variable (both silent), or from the command's
// explicit flag together with --yes or a "yes" typed at the terminal.
//
//   if (Status granted = require_grant(GrantOp::Delete, load_config(), args.allow_delete, ctx); !granted)
//     return granted;
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/config.h"
#include "util/error.h"
#include "util/run_context.h"

namespace vandu {

enum class GrantOp : uint8_t {
  Delete,  // rm, tag-rm
  Purge,   // purge
};

// The operation word the grant messages show: "delete" or "purge".
std::string_view grant_word(GrantOp op);
// The environment variable that grants the operation.
std::string_view grant_env_var(GrantOp op);

// True when the variable is set to "1", "on", "yes" or "true" (ASCII letter
// case ignored, nothing trimmed). Unset or not UTF-8 is false.
bool env_flag(std::string_view name);

// Where a confirmation is asked; the default asks on the process's own
// terminal. Tests replace it to drive the question without one.
struct GrantPrompt {
  // Standard input is an interactive terminal.
  std::function<bool()> interactive;
  // Shows `text` (no line break) and reads one line of the answer; end of
  // input is the empty text.
  std::function<Result<std::string>(std::string_view text)> ask;
};
GrantPrompt terminal_prompt();

// Success, or ExitError status 6 for a refusal (not permitted, non-interactive
// without --yes, "aborted"), or the input error when the answer cannot be read.
Status require_grant(GrantOp op, const Capabilities& capabilities, bool explicit_flag, const RunContext& ctx,
                     const GrantPrompt& prompt = terminal_prompt());

}  // namespace vandu
