/*
 * Loads one existing item from a full uid or a uid prefix, then writes a changed copy back,
 * appends an audit line and reports the result. fetch_item tries the argument as a whole uid first
 * and turns to prefix resolution only when no row has that uid. commit_mutation saves the item
 * (skipped under a dry run), then audits, then prints, in that order.
 */
#include "commands/mutation.h"

#include <nlohmann/json.hpp>

#include "app/audit_log.h"
#include "app/output.h"
#include "commands/new_items.h"
#include "commands/read_commands.h"
#include "platform/std_streams.h"
#include "util/terminal_text.h"
#include "vault/short_ids.h"
#include "vault/vault_reads.h"

namespace vandu {

Result<Vandu> fetch_item(VaultDb& db, const std::string& uid_arg) {
  // A whole uid, as agents and scripts pass them, is read once: the
  // resolution's own exact lookup would read the same row.
  auto exact = get_item(db, uid_arg);
  if (!exact) return std::move(exact).take_error();
  if (exact->has_value()) return std::move(**exact);
  // No row has this exact uid, so the argument is treated as a prefix; resolve_uid repeats the
  // exact lookup, which is why the whole-uid case returns above.
  auto uid = resolve_uid(db, uid_arg);
  if (!uid) return std::move(uid).take_error();
  auto item = get_item(db, *uid);
  if (!item) return std::move(item).take_error();
  // The uid resolved just before can be gone by now; the message is the bare uid.
  if (!item->has_value()) return exit_error(kExitNotFound, *uid);
  return std::move(**item);
}

Status commit_mutation(VaultDb& db, bool dry_run, OutputMode mode, const Vandu& item, const std::string& op,
                       const nlohmann::json& details, ListColumns keep_stored) {
  auto shown = vandu::short_id(db, item.uid);
  if (!shown) return std::move(shown).take_error();
  const std::string short_id = terminal_safe(*shown);
  if (dry_run) {
    write_dry_run_notice(mode, op + " " + short_id);
  } else if (Status saved = save_item(db, item, item.have_blob, {.keep_stored = keep_stored}); !saved) {
    return saved;
  }
  // Reached only after a successful save or under a dry run; a dry run is audited too, with its
  // flag passed along.
  append_audit(op, item.uid, details, dry_run);
  if (is_json_mode(mode))
    return print_json(mode,
                      nlohmann::json{{"dry_run", dry_run}, {"ok", true}, {"op", op}, {"uid", item.uid}});
  if (dry_run) return {};
  return write_stdout(op + ": " + short_id + "\n");
}

}  // namespace vandu
