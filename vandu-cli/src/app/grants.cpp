/*
 * Decides whether a destructive command may run. require_grant checks, in order, the config
 * capability, the environment variable and the command's explicit flag. When only the flag is
 * given, it then needs --yes or a typed "yes" at an interactive prompt. The words, variable names,
 * capability members and flags for each operation come from one table indexed by GrantOp.
 */
#include "app/grants.h"

#include <cstdlib>
#include <string>

#include "platform/std_streams.h"
#include "platform/terminal.h"
#include "util/text.h"
#include "util/unicode_space.h"

namespace vandu {
namespace {

struct GrantInfo {
  std::string_view word;
  std::string_view env_var;
  bool Capabilities::*capability;
  std::string_view flag;  // the command's explicit per-call grant
};

// Entries must stay in GrantOp order, because info indexes this array by the enumerator's value.
constexpr GrantInfo kGrants[] = {
    {"delete", "VANDU_ALLOW_DELETE", &Capabilities::allow_delete, "--allow-delete"},  // GrantOp::Delete
    {"purge", "VANDU_ALLOW_PURGE", &Capabilities::allow_purge, "--hard"},             // GrantOp::Purge
};

constexpr std::string_view kTrueValues[] = {"1", "on", "yes", "true"};
constexpr std::string_view kConfirmation = "yes";

const GrantInfo& info(GrantOp op) { return kGrants[static_cast<std::size_t>(op)]; }

// Only A to Z are lowered, so any other byte passes through unchanged.
std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

}  // namespace

std::string_view grant_word(GrantOp op) { return info(op).word; }
std::string_view grant_env_var(GrantOp op) { return info(op).env_var; }

bool env_flag(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  // An unset variable, or one that is not valid UTF-8, counts as off. Matching ignores ASCII case,
  // so TRUE and Yes grant, while 2 or an empty value do not.
  if (value == nullptr || !is_valid_utf8(value)) return false;
  const std::string lowered = ascii_lower(value);
  for (std::string_view accepted : kTrueValues)
    if (lowered == accepted) return true;
  return false;
}

GrantPrompt terminal_prompt() { return GrantPrompt{stdin_is_terminal, ask_line}; }

Status require_grant(GrantOp op, const Capabilities& capabilities, bool explicit_flag, const RunContext& ctx,
                     const GrantPrompt& prompt) {
  const std::string word(grant_word(op));
  // A standing grant from config or the environment needs neither the flag nor a confirmation.
  if (capabilities.*info(op).capability) return {};
  if (env_flag(grant_env_var(op))) return {};
  if (!explicit_flag) {
    return exit_error(kExitGuardrail, word + " is not permitted. Grant it with `" +
                                          std::string(grant_env_var(op)) + "=1`, `capabilities.allow_" +
                                          word + "` in config, or pass `" + std::string(info(op).flag) +
                                          "`.");
  }
  // --yes confirms only after the explicit flag was given.
  if (ctx.yes) return {};
  const std::string question = "Really " + word + " (this is destructive)?";
  // A session the prompt reports as non-interactive is refused instead of waiting for an answer.
  if (!prompt.interactive())
    return exit_error(kExitGuardrail, question + " (refusing in a non-interactive session without --yes)");
  auto answer = prompt.ask(question + " type 'yes' to continue: ");
  // A failed ask returns its error unchanged.
  if (!answer) return std::move(answer).take_error();
  // Surrounding Unicode space is trimmed and ASCII case is ignored, so " YES " confirms but "y"
  // aborts.
  if (ascii_lower(trim_unicode_space(*answer)) != kConfirmation) return exit_error(kExitGuardrail, "aborted");
  return {};
}

}  // namespace vandu
