// add: one text item, one file item, or one bundle item from several files.
// A file's bytes go to the blob cache before the row is saved, so a saved
// row never points at a missing blob.
#include <nlohmann/json.hpp>

#include "app/audit_log.h"
#include "app/output.h"
#include "commands/commands.h"
#include "commands/new_items.h"
#include "commands/text_arguments.h"
#include "platform/file_io.h"
#include "util/text.h"
#include "util/unicode_space.h"
#include "util/uuid7.h"
#include "vault/blob_store.h"
#include "vault/bundles.h"
#include "vault/folders.h"
#include "vault/tag_input.h"
#include "vault/vault_open.h"
#include "vault/vault_writes.h"

namespace vandu {
namespace {

constexpr std::string_view kAddOp = "add";

struct InputFile {
  std::string typed_path;
  std::optional<std::string> name;  // none when the path ends in no name
  std::string bytes;
};

Result<InputFile> read_input_file(const std::string& typed_path) {
  auto bytes = read_file_bytes(typed_path);
  if (!bytes) return std::move(bytes).take_error().context("reading " + typed_path);
  return InputFile{typed_path, source_file_name(typed_path), std::move(*bytes)};
}

Vandu new_file_item(const AddArgs& args, std::string uid, int64_t now) {
  Vandu item;
  item.uid = std::move(uid);
  item.kind = "file";
  item.source = std::string(kNewItemSource);
  item.created_at = now;
  item.updated_at = now;
  item.promoted = args.vault;
  item.have_blob = true;
  item.user_tags = normalize_tags(args.tag);
  item.title = args.title;
  item.note = args.note;
  return item;
}

// The blob is written first; when the row is then not saved, nothing refers
// to the blob and it goes again.
Status store_and_save(VaultDb& db, Vandu& item, std::string_view blob) {
  item.blob_key = new_uuid7();
  if (Status stored = store_blob(*item.blob_key, blob); !stored) return stored;
  Status saved = save_item(db, item, true, {.new_uid = true});
  if (!saved) discard_blob(*item.blob_key);
  return saved;
}

Status add_text(VaultDb& db, const AddArgs& args, const RunContext& ctx) {
  std::string text;
  if (args.text) {
    text = *args.text;
  } else {
    auto input = read_stdin_text();
    if (!input) return std::move(input).take_error();
    text = std::move(*input);
  }
  if (trim_unicode_space(text).empty()) return exit_error(kExitUsage, "nothing to add (empty text)");
  const Vandu item =
      new_text_item({std::move(text), args.tag, args.title, args.note, args.vault}, now_epoch_seconds());
  if (ctx.dry_run) {
    write_dry_run_notice(ctx.mode, "add a " + std::to_string(item.byte_size) + "-byte text vandu");
  } else if (Status saved = save_item(db, item, false, {.new_uid = true}); !saved) {
    return saved;
  }
  append_audit(std::string(kAddOp), item.uid, {{"bytes", item.byte_size}, {"kind", "string"}}, ctx.dry_run);
  return print_added(ctx.mode, {item.uid}, ctx.dry_run);
}

Status add_file(VaultDb& db, const AddArgs& args, const RunContext& ctx) {
  auto file = read_input_file(args.file.front());
  if (!file) return std::move(file).take_error();
  const auto size = static_cast<int64_t>(file->bytes.size());
  Vandu item = new_file_item(args, new_uuid7(), now_epoch_seconds());
  nlohmann::json details = {{"bytes", size}, {"file", file->typed_path}};
  if (ctx.dry_run) {
    write_dry_run_notice(ctx.mode, "add file " + file->typed_path + " (" + std::to_string(size) + " bytes)");
  } else {
    item.byte_size = size;
    item.filename = file->name;
    item.preview = file->name.value_or(std::string(kFallbackFileName));
    if (Status saved = store_and_save(db, item, file->bytes); !saved) return saved;
    details["kind"] = "file";
  }
  append_audit(std::string(kAddOp), item.uid, std::move(details), ctx.dry_run);
  return print_added(ctx.mode, {item.uid}, ctx.dry_run);
}

Status add_bundle(VaultDb& db, const AddArgs& args, const RunContext& ctx) {
  Vandu item = new_file_item(args, new_uuid7(), now_epoch_seconds());
  std::vector<BundleFile> files;
  for (const std::string& path : args.file) {
    auto file = read_input_file(path);
    if (!file) return std::move(file).take_error();
    files.push_back(
        {new_uuid7(), file->name.value_or(std::string(kFallbackFileName)), std::move(file->bytes)});
  }
  Bundle bundle = build_bundle(std::move(files));
  item.attachments = std::move(bundle.manifest);
  const std::string& blob = bundle.blob;
  const std::string count = std::to_string(args.file.size());
  const auto total = static_cast<int64_t>(blob.size());
  if (ctx.dry_run) {
    write_dry_run_notice(ctx.mode,
                         "add a bundle of " + count + " files (" + std::to_string(total) + " bytes)");
  } else {
    item.byte_size = total;
    item.preview = count + " files";
    if (Status saved = store_and_save(db, item, blob); !saved) return saved;
  }
  append_audit(std::string(kAddOp), item.uid,
               {{"attachments", static_cast<int64_t>(args.file.size())}, {"bytes", total}}, ctx.dry_run);
  return print_added(ctx.mode, {item.uid}, ctx.dry_run);
}

// Arguments reach the program as bytes. Text that is not UTF-8 would be
// stored as a row that cannot be read back, edited or removed, so it is
// refused as standard input is, naming the argument.
Status check_text_arguments(const AddArgs& args) {
  // TEXT is ignored beside --file.
  const std::optional<std::string> no_text;
  return require_utf8({{"TEXT", args.file.empty() ? args.text : no_text},
                       {"--title", args.title},
                       {"--note", args.note},
                       {"--tag", args.tag}});
}

}  // namespace

Status cmd_add(AddArgs args, const RunContext& ctx) {
  auto db = open_vault();
  if (!db) return std::move(db).take_error();
  if (Status checked = check_text_arguments(args); !checked) return checked;
  if (args.file.empty()) return add_text(*db, args, ctx);
  if (args.file.size() == 1) return add_file(*db, args, ctx);
  return add_bundle(*db, args, ctx);
}

}  // namespace vandu
