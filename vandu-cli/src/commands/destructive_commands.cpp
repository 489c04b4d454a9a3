// The destructive commands: rm, tag-rm, purge. Each decides its grant before
// the vault is opened, so a refusal changes nothing and audits nothing. `rm`
// resolves every uid and writes every backup before it deletes anything, so
// a bad uid or an unwritable trash leaves the vault as it was. Every item is
// written in the short batches of write_batches.h, so that the desktop
// application keeps writing while thousands of items change: when a write
// fails or the process is killed part-way, the batches committed before stay
// done, with their backups and audit lines, and nothing of the rest is.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/audit_log.h"
#include "app/config.h"
#include "app/grants.h"
#include "app/output.h"
#include "app/trash.h"
#include "commands/commands.h"
#include "commands/mutation.h"
#include "commands/new_items.h"
#include "commands/read_commands.h"
#include "commands/text_arguments.h"
#include "commands/write_batches.h"
#include "platform/std_streams.h"
#include "util/json_text.h"
#include "util/terminal_text.h"
#include "vault/batch_writes.h"
#include "vault/folders.h"
#include "vault/index_rows.h"
#include "vault/tag_holders.h"
#include "vault/tag_input.h"
#include "vault/vault_db.h"
#include "vault/vault_open.h"
#include "vault/vault_reads.h"
#include "vault/vault_writes.h"

namespace vandu {
namespace {

// An empty uid is a prefix of every uid: it would pick an item the user
// never named, so it is refused like a malformed argument.
Status refuse_empty_uid(const std::string& uid) {
  if (uid.empty()) return exit_error(kExitUsage, "empty uid given");
  return {};
}

// Removes every entry equal to `tag`; true when there was one.
bool erase_tag(std::vector<std::string>& tags, const std::string& tag) {
  const auto kept_end = std::remove(tags.begin(), tags.end(), tag);
  const bool found = kept_end != tags.end();
  tags.erase(kept_end, tags.end());
  return found;
}

Status print_rm_report(const RunContext& ctx, const std::vector<std::string>& removed) {
  auto trash = trash_dir();
  if (!trash) return std::move(trash).take_error();
  const std::string shown = display_path(*trash);
  if (is_json_mode(ctx.mode)) {
    nlohmann::ordered_json report;
    report["dry_run"] = ctx.dry_run;
    report["removed"] = removed;
    report["trash_dir"] = shown;
    return print_json(ctx.mode, report);
  }
  const std::string count = std::to_string(removed.size());
  if (ctx.dry_run)
    return write_stdout(dry_run_line("delete " + count + " vandu(s); backups would go to " + shown));
  return write_stdout("deleted " + count + " vandu(s); backups in " + terminal_safe(shown) + "\n");
}

// Every named item, fetched before anything changes; an item named twice
// (by its uid and a prefix, say) appears once, where it was first named.
// They are read in one read transaction: one view of the vault, and its
// lock taken once rather than for every uid, each time with the page cache
// dropped when the app had written since.
Result<std::vector<Vandu>> fetch_distinct_items(VaultDb& db, const std::vector<std::string>& uid_args) {
  std::vector<Vandu> items;
  std::unordered_set<std::string> seen;
  Status read = with_transaction(db, [&]() -> Status {
    for (const std::string& uid_arg : uid_args) {
      auto item = fetch_item(db, uid_arg);
      if (!item) return std::move(item).take_error();
      if (seen.insert(item->uid).second) items.push_back(std::move(*item));
    }
    return {};
  });
  if (!read) return std::move(read).take_error();
  return items;
}

std::vector<std::string> uids_of(const std::vector<Vandu>& items) {
  std::vector<std::string> uids;
  for (const Vandu& item : items) uids.push_back(item.uid);
  return uids;
}

// One audit line per committed batch: the tag, how many items the batch
// changed and which, so that a run stopped part-way is on record as far as
// it got.
std::string tag_batch_lines(const std::string& tag, std::vector<AuditEntry> entries) {
  std::vector<std::string> uids;
  uids.reserve(entries.size());
  for (AuditEntry& entry : entries) uids.push_back(std::move(entry.uid));
  std::string details = "{\"changed\":" + std::to_string(uids.size()) + ",\"uids\":";
  if (append_json_string_array(details, uids))
    details += '}';
  else
    details = audit_details({{"changed", uids.size()}, {"uids", uids}});
  return audit_entries_text("tag-rm", {AuditEntry{tag, std::move(details)}}, false);
}

// Takes `tag` out of both tag lists of every item of `uids`, each read
// afresh inside its batch: a change the app made since the search is kept,
// and an item that no longer holds the tag (or is gone) is left alone.
Result<int64_t> remove_tag_from(VaultDb& db, const std::string& tag, const std::vector<std::string>& uids) {
  // A changed item keeps its vectors: only the full-text rows are rewritten.
  static constexpr IndexTable kRewritten[] = {IndexTable::Fts, IndexTable::Tri};
  auto rows = IndexRows::locate(db, uids, kRewritten);
  if (!rows) return std::move(rows).take_error();
  BatchWrites writes(*rows);
  WriteBatches batches(
      db, {.op = "tag-rm",
           .effect = BatchEffect::Untagged,
           .tag = tag,
           .begin = BatchBegin::Immediate,
           .on_begin = [&] { return rows->catch_up(db); },
           .on_commit = [&] { return writes.flush(db); },
           .audit_lines =
               [&](std::vector<AuditEntry> entries) { return tag_batch_lines(tag, std::move(entries)); }});
  // The batches committed before a failure stay: the error says how far the run got.
  const auto stopped = [&](Error cause) {
    return std::move(cause).context("tag-rm stopped after removing #" + tag + " from " +
                                    std::to_string(batches.saved()) + " vandu(s)");
  };
  for (const std::string& uid : uids) {
    Status written = batches.add([&]() -> Result<BatchChange> {
      auto stored = get_item(db, uid);
      if (!stored) return std::move(stored).take_error();
      if (!*stored) return BatchChange{};
      Vandu& item = **stored;
      // Both lists lose the tag; only a list that held it is written.
      const auto changed =
          static_cast<ListColumns>((erase_tag(item.tags, tag) ? kListTags : kListNone) |
                                   (erase_tag(item.user_tags, tag) ? kListUserTags : kListNone));
      if (changed == kListNone) return BatchChange{};
      item.updated_at = now_epoch_seconds();
      if (Status saved = writes.change_lists(db, item, changed); !saved) return std::move(saved).take_error();
      return BatchChange(AuditEntry{uid});
    });
    if (!written) return stopped(std::move(written).take_error());
  }
  if (Status committed = batches.commit(); !committed) return stopped(std::move(committed).take_error());
  const auto changed = static_cast<int64_t>(batches.saved());
  if (changed == 0) append_audit("tag-rm", tag, nlohmann::json{{"changed", 0}}, false);
  return changed;
}

}  // namespace

Status cmd_rm(RmArgs args, const RunContext& ctx) {
  if (args.uids.empty()) return exit_error(kExitUsage, "no uids given");
  if (Status text = require_utf8({{"UIDS", args.uids}}); !text) return text;
  for (const std::string& uid : args.uids)
    if (Status usable = refuse_empty_uid(uid); !usable) return usable;
  if (Status granted = require_grant(GrantOp::Delete, load_config(), args.allow_delete, ctx); !granted)
    return granted;
  auto db = open_vault();
  if (!db) return std::move(db).take_error();

  auto items = fetch_distinct_items(*db, args.uids);
  if (!items) return std::move(items).take_error();
  if (ctx.dry_run) {
    for (const Vandu& item : *items) {
      write_dry_run_notice(ctx.mode, "delete " + item.uid + " (with local trash backup)");
      append_audit("rm", item.uid, nlohmann::json::object(), true);
    }
    return print_rm_report(ctx, uids_of(*items));
  }
  // Every backup comes first, on the disk: an item whose backup failed is
  // not deleted, and neither is any other item of the run.
  if (Status backed_up = write_trash_backups(*items); !backed_up) return backed_up;
  const std::vector<std::string> uids = uids_of(*items);
  auto rows = IndexRows::locate(*db, uids);
  if (!rows) return std::move(rows).take_error();
  BatchWrites writes(*rows);
  WriteBatches batches(*db, {.op = "rm",
                             .effect = BatchEffect::Removed,
                             .begin = BatchBegin::Immediate,
                             .on_begin = [&] { return rows->catch_up(*db); },
                             .on_commit = [&] { return writes.flush(*db); }});
  // The batches committed before a failure stay: the error says how far the run got.
  const auto stopped = [&](Error cause) {
    return std::move(cause).context("rm stopped after deleting " + std::to_string(batches.saved()) + " of " +
                                    std::to_string(uids.size()) + " vandu(s)");
  };
  for (const std::string& uid : uids) {
    Status deleted = batches.add([&]() -> Result<BatchChange> {
      writes.remove(uid, now_epoch_seconds());
      return BatchChange(AuditEntry{uid, audit_details({{"trash", true}})});
    });
    if (!deleted) return stopped(std::move(deleted).take_error());
  }
  if (Status committed = batches.commit(); !committed) return stopped(std::move(committed).take_error());
  return print_rm_report(ctx, uids);
}

Status cmd_purge(PurgeArgs args, const RunContext& ctx) {
  if (Status text = require_utf8({{"UID", args.uid}}); !text) return text;
  if (Status usable = refuse_empty_uid(args.uid); !usable) return usable;
  if (Status granted = require_grant(GrantOp::Purge, load_config(), args.hard, ctx); !granted) return granted;
  if (!args.hard) return exit_error(kExitGuardrail, "purge requires --hard (permanent, no trash backup)");
  auto db = open_vault();
  if (!db) return std::move(db).take_error();
  auto uid = resolve_uid(*db, args.uid);
  if (!uid) return std::move(uid).take_error();

  if (ctx.dry_run) {
    write_dry_run_notice(ctx.mode, "PERMANENTLY purge " + *uid + " (no backup)");
    append_audit("purge", *uid, nlohmann::json::object(), true);
    // The JSON answer says what would go; people read the notice above.
    if (is_json_mode(ctx.mode))
      return print_json(ctx.mode, nlohmann::json{{"dry_run", true}, {"purged", *uid}});
    return {};
  }
  if (Status deleted = delete_item(*db, *uid, now_epoch_seconds()); !deleted) return deleted;
  append_audit("purge", *uid, nlohmann::json{{"trash", false}}, false);
  if (is_json_mode(ctx.mode)) return print_json(ctx.mode, nlohmann::json{{"purged", *uid}});
  return write_stdout("purged " + terminal_safe(*uid) + " (permanent)\n");
}

Status cmd_tag_rm(TagRmArgs args, const RunContext& ctx) {
  // The tag becomes the uid of the audit line.
  if (Status text = require_utf8({{"TAG", args.tag}}); !text) return text;
  if (Status granted = require_grant(GrantOp::Delete, load_config(), args.allow_delete, ctx); !granted)
    return granted;
  auto db = open_vault();
  if (!db) return std::move(db).take_error();

  const std::string tag = normalize_tag(args.tag);
  auto holders = uids_holding_tag(*db, tag);
  if (!holders) return std::move(holders).take_error();

  int64_t changed = 0;
  if (ctx.dry_run) {
    // The real run reads every holder before changing it, and an item that
    // cannot be read ends it there: the preview reads them too (in one read
    // transaction), so that it does not promise a removal that would fail.
    Status readable = with_transaction(*db, [&]() -> Status {
      for (const std::string& uid : *holders)
        if (auto item = get_item(*db, uid); !item) return std::move(item).take_error();
      return {};
    });
    if (!readable) return readable;
    changed = static_cast<int64_t>(holders->size());
    append_audit("tag-rm", tag, nlohmann::json{{"changed", changed}}, true);
  } else {
    auto changed_now = remove_tag_from(*db, tag, *holders);
    if (!changed_now) return std::move(changed_now).take_error();
    changed = *changed_now;
  }
  if (is_json_mode(ctx.mode))
    return print_json(ctx.mode, nlohmann::json{{"changed", changed}, {"dry_run", ctx.dry_run}, {"tag", tag}});
  const std::string report = "#" + tag + " from " + std::to_string(changed) + " vandu(s)";
  if (ctx.dry_run) return write_stdout(dry_run_line("remove " + report));
  return write_stdout("removed " + terminal_safe(report) + "\n");
}

}  // namespace vandu
