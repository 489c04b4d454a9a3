// The destructive commands: rm, tag-rm, purge. Each decides its grant before
// the vault is opened, so a refusal changes nothing and audits nothing. `rm`
// resolves every uid and writes every backup before it deletes anything, so
// a bad uid or an unwritable trash leaves the vault as it was. Every item is
// its own transaction: when a database write fails part-way, the items done
// before stay done, with their backups and audit lines.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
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
#include "platform/std_streams.h"
#include "vault/folders.h"
#include "vault/search_queries.h"
#include "vault/tag_input.h"
#include "vault/vault_db.h"
#include "vault/vault_open.h"
#include "vault/vault_writes.h"

namespace vandu {
namespace {

// tag-rm examines every item the tag search returns, up to this many.
constexpr int64_t kTagRmCandidateLimit = 1'000'000;
constexpr std::string_view kTagQueryPrefix = "tag:";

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
  return write_stdout("deleted " + count + " vandu(s); backups in " + shown + "\n");
}

// Every named item, fetched before anything changes; an item named twice
// (by its uid and a prefix, say) appears once, where it was first named.
Result<std::vector<Vandu>> fetch_distinct_items(VaultDb& db, const std::vector<std::string>& uid_args) {
  std::vector<Vandu> items;
  for (const std::string& uid_arg : uid_args) {
    auto item = fetch_item(db, uid_arg);
    if (!item) return std::move(item).take_error();
    const auto same_uid = [&](const Vandu& kept) { return kept.uid == item->uid; };
    if (std::none_of(items.begin(), items.end(), same_uid)) items.push_back(std::move(*item));
  }
  return items;
}

std::vector<std::string> uids_of(const std::vector<Vandu>& items) {
  std::vector<std::string> uids;
  for (const Vandu& item : items) uids.push_back(item.uid);
  return uids;
}

}  // namespace

Status cmd_rm(RmArgs args, const RunContext& ctx) {
  if (args.uids.empty()) return exit_error(kExitUsage, "no uids given");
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
  // Every backup comes first: an item whose backup failed is not deleted,
  // and neither is any other item of the run.
  for (const Vandu& item : *items)
    if (Status backed_up = write_trash_backup(item); !backed_up) return backed_up;
  for (const Vandu& item : *items) {
    if (Status deleted = delete_item(*db, item.uid, now_epoch_seconds()); !deleted) return deleted;
    append_audit("rm", item.uid, nlohmann::json{{"trash", true}}, false);
  }
  return print_rm_report(ctx, uids_of(*items));
}

Status cmd_purge(PurgeArgs args, const RunContext& ctx) {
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
    return {};
  }
  if (Status deleted = delete_item(*db, *uid, now_epoch_seconds()); !deleted) return deleted;
  append_audit("purge", *uid, nlohmann::json{{"trash", false}}, false);
  if (is_json_mode(ctx.mode)) return print_json(ctx.mode, nlohmann::json{{"purged", *uid}});
  return write_stdout("purged " + *uid + " (permanent)\n");
}

Status cmd_tag_rm(TagRmArgs args, const RunContext& ctx) {
  if (Status granted = require_grant(GrantOp::Delete, load_config(), args.allow_delete, ctx); !granted)
    return granted;
  auto db = open_vault();
  if (!db) return std::move(db).take_error();

  const std::string tag = normalize_tag(args.tag);
  const SearchRequest request{.query = std::string(kTagQueryPrefix) + tag,
                              .vault = false,
                              .limit = kTagRmCandidateLimit,
                              .offset = 0,
                              .sort = SortOrder::Newest};
  auto candidates = search_items(*db, request);
  if (!candidates) return std::move(candidates).take_error();

  int64_t changed = 0;
  for (Vandu& item : *candidates) {
    // Both lists lose the tag; `|` so that neither removal is skipped.
    const bool had_tag = erase_tag(item.tags, tag) | erase_tag(item.user_tags, tag);
    if (!had_tag) continue;
    item.updated_at = now_epoch_seconds();
    if (!ctx.dry_run) {
      if (Status saved = save_item(*db, item, item.have_blob, {.keep_stored = kListAttachments}); !saved)
        return saved;
    }
    ++changed;
  }
  append_audit("tag-rm", tag, nlohmann::json{{"changed", changed}}, ctx.dry_run);
  if (is_json_mode(ctx.mode))
    return print_json(ctx.mode, nlohmann::json{{"changed", changed}, {"dry_run", ctx.dry_run}, {"tag", tag}});
  const std::string report = "#" + tag + " from " + std::to_string(changed) + " vandu(s)";
  if (ctx.dry_run) return write_stdout(dry_run_line("remove " + report));
  return write_stdout("removed " + report + "\n");
}

}  // namespace vandu
