// status and where: is the desktop application there, and where its files lie.
#include <nlohmann/json.hpp>

#include "app/output.h"
#include "commands/commands.h"
#include "platform/std_streams.h"
#include "util/terminal_text.h"
#include "vault/folders.h"
#include "vault/vault_open.h"
#include "vault/vault_reads.h"

namespace vandu {
namespace {

struct StatusFigures {
  int64_t items = 0;
  VaultTotals totals;
  int64_t pending = 0;
};

Result<StatusFigures> read_figures() {
  auto db = open_vault();
  if (!db) return std::move(db).take_error();
  auto items = count_items(*db);
  if (!items) return std::move(items).take_error();
  auto totals = vault_totals(*db);
  if (!totals) return std::move(totals).take_error();
  auto pending = count_pending(*db);
  if (!pending) return std::move(pending).take_error();
  return StatusFigures{*items, *totals, *pending};
}

// A database file that is there but cannot be used (not a database, another
// schema, no access, locked) is a state to report, not a failure of status:
// status answers with exit status 0 whatever the vault's state, so that an
// agent can always ask it first.
Status print_unusable(OutputMode mode, const Error& problem) {
  const std::string message = problem.display();
  if (is_json_mode(mode)) return print_json(mode, nlohmann::json{{"installed", true}, {"problem", message}});
  return write_stdout("Vandu app: installed, but its vault cannot be used: " + terminal_safe(message) + "\n");
}

Status print_not_installed(const RunContext& ctx) {
  if (is_json_mode(ctx.mode)) return print_json(ctx.mode, nlohmann::json{{"installed", false}});
  if (Status s = write_stdout("Vandu app: not installed (no local vault found).\n"); !s) return s;
  // Status answers whatever the state: a folder that cannot be resolved is
  // part of the answer, not a failure.
  auto dir = app_dir();
  if (!dir) return write_stdout("Data dir checked: none (" + terminal_safe(dir.error().display()) + ")\n");
  return write_stdout("Data dir checked: " + terminal_safe(display_path(*dir)) + "\n");
}

}  // namespace

Status cmd_status(const RunContext& ctx) {
  const bool json = is_json_mode(ctx.mode);
  if (!db_exists()) return print_not_installed(ctx);

  auto figures = read_figures();
  if (!figures) {
    Error problem = std::move(figures).take_error();
    // The file went between the look and the open.
    if (problem.exit_code() == kExitAppMissing) return print_not_installed(ctx);
    return print_unusable(ctx.mode, problem);
  }
  const auto& [items, totals, pending] = *figures;

  if (json) {
    return print_json(ctx.mode, nlohmann::json{{"installed", true},
                                               {"vandus", items},
                                               {"vault", totals.promoted},
                                               {"bytes", totals.bytes},
                                               {"pending_sync", pending}});
  }
  std::string text = "Vandu app: installed\n";
  text += "Local:     " + std::to_string(items) + " vandus (" + std::to_string(totals.promoted) +
          " in Vault, " + std::to_string(totals.bytes) + " bytes)\n";
  if (pending > 0)
    text += "Sync:      " + std::to_string(pending) + " change(s) queued (the app pushes these)\n";
  return write_stdout(text);
}

Status cmd_where(const RunContext& ctx) {
  const bool installed = db_exists();
  if (is_json_mode(ctx.mode)) {
    auto dir = app_dir();
    if (!dir) return std::move(dir).take_error();
    auto state = state_dir();
    if (!state) return std::move(state).take_error();
    return print_json(ctx.mode, nlohmann::json{{"app_data_dir", display_path(*dir)},
                                               {"db", display_path(*dir / kDbFileName)},
                                               {"blobs", display_path(*dir / kBlobsDirName)},
                                               {"cli_state_dir", display_path(*state)},
                                               {"installed", installed}});
  }
  // Each line is printed as soon as its value is known, so a later failure keeps the earlier lines.
  using PathGetter = Result<std::filesystem::path> (*)();
  const std::pair<const char*, PathGetter> lines[] = {{"app data:  ", app_dir},
                                                      {"database:  ", db_path},
                                                      {"blobs:     ", blobs_dir},
                                                      {"cli state: ", state_dir}};
  for (const auto& [label, getter] : lines) {
    auto path = getter();
    if (!path) return std::move(path).take_error();
    if (Status s = write_stdout(label + terminal_safe(display_path(*path)) + "\n"); !s) return s;
  }
  return write_stdout(std::string("installed: ") + (installed ? "yes" : "no") + "\n");
}

}  // namespace vandu
