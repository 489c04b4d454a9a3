// get and tags, and the uid resolution that every command naming an item uses.
#include "commands/read_commands.h"

#include <nlohmann/json.hpp>

#include "app/output.h"
#include "commands/commands.h"
#include "commands/text_arguments.h"
#include "platform/std_streams.h"
#include "util/terminal_text.h"
#include "vault/vault_open.h"
#include "vault/vault_reads.h"

namespace vandu {
namespace {

// Puts the separator only between entries: {"a","b"} with ", " gives "a, b", and an empty list
// gives "".
std::string joined(const std::vector<std::string>& list, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) text += separator;
    text += list[i];
  }
  return text;
}

// The label is written as given; only the value passes through terminal_safe.
void add_line(std::string& block, std::string_view label, std::string_view value) {
  block += label;
  block += terminal_safe(value);
  block += '\n';
}

// Notes and contents are bodies: their own line breaks and tabs stay.
void add_body_line(std::string& block, std::string_view label, std::string_view value) {
  block += label;
  block += terminal_safe_body(value);
  block += '\n';
}

}  // namespace

Result<std::string> resolve_uid(VaultDb& db, const std::string& arg) {
  auto exact = get_item(db, arg);
  if (!exact) return std::move(exact).take_error();
  // An exact match is returned as typed, so a full uid never reaches the prefix search.
  if (exact->has_value()) return arg;
  // At most kUidPrefixLimit matches are fetched; only whether there are none, one or several
  // matters here.
  auto matches = uid_prefix_matches(db, arg, kUidPrefixLimit);
  if (!matches) return std::move(matches).take_error();
  if (matches->size() == 1) return std::move(matches->front());
  if (matches->empty()) return exit_error(kExitNotFound, "no vandu matching '" + arg + "'");
  // The lookup stops early; the message gives every match, so the user knows how far off the prefix is.
  auto count = count_prefix_matches(db, arg);
  if (!count) return std::move(count).take_error();
  // An ambiguous prefix gets the usage exit status, distinct from the not-found status above.
  return exit_error(kExitUsage,
                    "'" + arg + "' matches " + std::to_string(*count) + " vandus; use a longer id");
}

// Always resolves first, so a full uid reads its row twice; a row deleted between resolution and
// fetch gives "no vandu {uid}".
Result<Vandu> resolve_item(VaultDb& db, const std::string& arg) {
  auto uid = resolve_uid(db, arg);
  if (!uid) return std::move(uid).take_error();
  auto item = get_item(db, *uid);
  if (!item) return std::move(item).take_error();
  if (!item->has_value()) return exit_error(kExitNotFound, "no vandu " + *uid);
  return std::move(**item);
}

// The always-present fields come first, optional ones only when set or non-empty, and the content,
// if any, after a blank line; times are printed as raw integers.
std::string item_human_block(const Vandu& item) {
  std::string block;
  add_line(block, "uid:      ", item.uid);
  add_line(block, "kind:     ", item.kind);
  add_line(block, "created:  ", std::to_string(item.created_at));
  add_line(block, "updated:  ", std::to_string(item.updated_at));
  // The promoted flag is shown under the label "vault".
  add_line(block, "vault:    ", item.promoted ? "true" : "false");
  if (item.title) add_line(block, "title:    ", *item.title);
  if (item.filename) add_line(block, "filename: ", *item.filename);
  if (!item.user_tags.empty()) add_line(block, "tags:     ", joined(item.user_tags, ", "));
  if (!item.tags.empty()) add_line(block, "auto:     ", joined(item.tags, ", "));
  if (item.note) add_body_line(block, "note:     ", *item.note);
  if (!item.attachments.empty()) {
    block += "attachments:\n";
    for (const Attachment& a : item.attachments)
      block += "  " + terminal_safe(a.name) + "  (" + std::to_string(a.size) + " bytes)  [" +
               terminal_safe(a.id) + "]\n";
  }
  if (item.content) block += "\n" + terminal_safe_body(*item.content) + "\n";
  return block;
}

Status cmd_get(GetArgs args, const RunContext& ctx) {
  // Arguments are checked as UTF-8 before the vault is opened, so bad input fails without touching
  // the database.
  if (Status text = require_utf8({{"UID", args.uid}}); !text) return text;
  auto db = open_vault();
  if (!db) return std::move(db).take_error();
  auto item = resolve_item(*db, args.uid);
  if (!item) return std::move(item).take_error();
  if (args.raw) {
    // Raw is for pipes and files; a terminal would run a stored escape
    // sequence (one that sets the clipboard, say), so it gets the safe body.
    const std::string content = item->content.value_or(std::string());
    return write_stdout(stdout_is_terminal() ? terminal_safe_body(content) : content);
  }
  // JSON is chosen only after --raw, which wins in every output mode.
  if (is_json_mode(ctx.mode)) return print_item_json(ctx.mode, *item);
  return write_stdout(item_human_block(*item));
}

Status cmd_tags(const RunContext& ctx) {
  auto db = open_vault();
  if (!db) return std::move(db).take_error();
  auto counts = tag_counts(*db);
  if (!counts) return std::move(counts).take_error();
  if (is_json_mode(ctx.mode)) {
    // User and machine tag counts are kept apart in JSON as in the human listing.
    return print_json(ctx.mode, nlohmann::json{{"machine", counts->machine}, {"user", counts->user}});
  }
  std::string text = "Your tags:\n";
  // User tags get a leading "#", which sets them apart from the auto tags listed below.
  for (const auto& [tag, count] : counts->user)
    text += "  #" + terminal_safe(tag) + "  (" + std::to_string(count) + ")\n";
  text += "\nAuto tags:\n";
  for (const auto& [tag, count] : counts->machine)
    text += "  " + terminal_safe(tag) + "  (" + std::to_string(count) + ")\n";
  return write_stdout(text);
}

}  // namespace vandu
