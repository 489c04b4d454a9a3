// tag, edit, promote and unpromote: change one item's user-facing fields and
// its change time, then commit through commit_mutation.
#include <nlohmann/json.hpp>

#include "app/output.h"
#include "commands/commands.h"
#include "commands/mutation.h"
#include "commands/tag_specs.h"
#include "commands/text_arguments.h"
#include "util/unicode_space.h"
#include "vault/tag_input.h"
#include "vault/vault_open.h"

namespace vandu {
namespace {

constexpr char kSetTagsSeparator = ',';

// Each comma-separated piece is trimmed and normalised, then repeats are dropped; text without
// commas still gives one entry, even when empty.
std::vector<std::string> split_tag_list(std::string_view text) {
  std::vector<std::string> tags;
  while (true) {
    const std::size_t comma = text.find(kSetTagsSeparator);
    tags.push_back(normalize_tag(trim_unicode_space(text.substr(0, comma))));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  dedup_tags(tags);
  return tags;
}

}  // namespace

Status cmd_tag(TagArgs args, const RunContext& ctx) {
  if (Status text = require_utf8({{"UID", args.uid}, {"SPECS", args.specs}}); !text) return text;
  auto db = open_vault();
  if (!db) return std::move(db).take_error();
  auto item = fetch_item(*db, args.uid);
  if (!item) return std::move(item).take_error();
  // Specs work on the stored user tags, so tags that no spec names stay.
  item->user_tags = apply_tag_specs(item->user_tags, args.specs);
  item->updated_at = now_epoch_seconds();
  // The same keep_stored set that edit uses when --set-tags replaces the user tags.
  return commit_mutation(*db, ctx.dry_run, ctx.mode, *item, "tag", {{"tags", item->user_tags}},
                         kListTags | kListAttachments);
}

Status cmd_edit(EditArgs args, const RunContext& ctx) {
  if (Status text = require_utf8(
          {{"UID", args.uid}, {"--title", args.title}, {"--note", args.note}, {"--set-tags", args.set_tags}});
      !text)
    return text;
  auto db = open_vault();
  if (!db) return std::move(db).take_error();
  auto item = fetch_item(*db, args.uid);
  if (!item) return std::move(item).take_error();
  // Title and note changes touch no list column, so by default all are left as stored.
  ListColumns keep = kListAll;
  // An option not given leaves its field alone; a given empty value is still written.
  if (args.title) item->title = std::move(args.title);
  if (args.note) item->note = std::move(args.note);
  if (args.set_tags) {
    item->user_tags = split_tag_list(*args.set_tags);
    keep = kListTags | kListAttachments;
  }
  // The change time moves even when no option was given, so such an edit still saves and is
  // audited.
  item->updated_at = now_epoch_seconds();
  // The audit details for edit are empty; the new values are not recorded.
  return commit_mutation(*db, ctx.dry_run, ctx.mode, *item, "edit", nlohmann::json::object(), keep);
}

Status cmd_promote(UidArg args, const RunContext& ctx, bool promote) {
  if (Status text = require_utf8({{"UID", args.uid}}); !text) return text;
  auto db = open_vault();
  if (!db) return std::move(db).take_error();
  auto item = fetch_item(*db, args.uid);
  if (!item) return std::move(item).take_error();
  // Setting the flag to the value it already has still saves and moves the change time.
  item->promoted = promote;
  item->updated_at = now_epoch_seconds();
  // The flag picks both the op name and the audited value.
  return commit_mutation(*db, ctx.dry_run, ctx.mode, *item, promote ? "promote" : "unpromote",
                         {{"promoted", promote}}, kListAll);
}

}  // namespace vandu
