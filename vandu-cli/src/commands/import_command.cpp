// import: one text item for every usable NDJSON line of a file or of
// standard input, written in short batches (commands/import_batches.h). When
// a line is bad, everything before it is committed first, and the error names
// the line and how many items were saved, so that a fixed file can be
// imported again from that line without duplicates.
#include <nlohmann/json.hpp>

#include "app/output.h"
#include "commands/commands.h"
#include "commands/import_batches.h"
#include "commands/new_items.h"
#include "commands/text_arguments.h"
#include "platform/file_io.h"
#include "platform/std_streams.h"
#include "util/text.h"
#include "util/unicode_space.h"
#include "vault/vault_open.h"
#include "vault/vault_writes.h"

namespace vandu {
namespace {

constexpr std::string_view kStdinArgument = "-";
constexpr std::string_view kParserMessagePrefix = "[json.exception.";

Result<std::string> read_import_input(const std::string& argument) {
  if (argument == kStdinArgument) return read_stdin_text();
  auto bytes = read_file_bytes(argument);
  if (!bytes) return std::move(bytes).take_error().context("reading " + argument);
  if (!is_valid_utf8(*bytes))
    return Error("stream did not contain valid UTF-8").context("reading " + argument);
  return bytes;
}

// The parser's message without its "[json.exception.parse_error.101] " tag.
std::string parser_message(const char* what) {
  std::string_view message = what;
  if (message.starts_with(kParserMessagePrefix)) {
    const std::size_t close = message.find("] ");
    if (close != std::string_view::npos) message.remove_prefix(close + 2);
  }
  return std::string(message);
}

Result<nlohmann::json> parse_line(std::string_view line, std::size_t number) {
  // The parser reads a NUL byte as the end of its input and would accept the
  // value before it, whatever follows; no JSON text holds a raw NUL.
  if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos) {
    return Error("NUL byte at column " + std::to_string(nul + 1))
        .context("line " + std::to_string(number) + ": invalid JSON");
  }
  try {
    return nlohmann::json::parse(line);
  } catch (const nlohmann::json::exception& error) {
    return Error(parser_message(error.what())).context("line " + std::to_string(number) + ": invalid JSON");
  }
}

std::optional<std::string> string_member(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The new item a line describes, or none when it has no usable content.
std::optional<NewText> line_item(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  auto content = string_member(value, "content");
  if (!content || trim_unicode_space(*content).empty()) return std::nullopt;
  NewText text;
  text.content = std::move(*content);
  if (const auto tags = value.find("tags"); tags != value.end() && tags->is_array()) {
    for (const auto& tag : *tags)
      if (tag.is_string()) text.user_tags.push_back(tag.get<std::string>());
  }
  text.title = string_member(value, "title");
  text.note = string_member(value, "note");
  const auto vault = value.find("vault");
  text.promoted = vault != value.end() && vault->is_boolean() && vault->get<bool>();
  return text;
}

Status print_imported(const RunContext& ctx, const std::vector<std::string>& uids) {
  if (is_json_mode(ctx.mode))
    return print_json(ctx.mode,
                      nlohmann::json{{"added", uids.size()}, {"dry_run", ctx.dry_run}, {"uids", uids}});
  const std::string count = std::to_string(uids.size());
  if (ctx.dry_run) return write_stdout(dry_run_line("import " + count + " vandus"));
  return write_stdout("imported " + count + " vandus\n");
}

// The error of a run that stopped: where, and what is in the vault from it.
Error stopped_at(Error cause, std::size_t line, std::size_t saved, bool dry_run) {
  const std::string where = "import stopped at line " + std::to_string(line);
  if (dry_run) return std::move(cause).context(where + "; nothing was saved (dry run)");
  return std::move(cause).context(where + "; " + std::to_string(saved) +
                                  " vandus from the lines before it were saved");
}

}  // namespace

Status cmd_import(ImportArgs args, const RunContext& ctx) {
  // The path is named in every message about the input.
  if (Status text = require_utf8({{"FILE", args.file}}); !text) return text;
  auto db = open_vault();
  if (!db) return std::move(db).take_error();
  auto input = read_import_input(args.file);
  if (!input) return std::move(input).take_error();
  ImportBatches batches(*db);
  const auto stop = [&](Error cause, std::size_t line) {
    return stopped_at(std::move(cause), batches.first_unsaved_line(line), batches.saved(), ctx.dry_run);
  };
  std::vector<std::string> uids;
  std::string_view rest = *input;
  for (std::size_t number = 1;; ++number) {
    const std::size_t feed = rest.find('\n');
    const std::string_view line = trim_unicode_space(rest.substr(0, feed));
    if (!line.empty()) {
      auto value = parse_line(line, number);
      if (!value) {
        // Everything before the bad line is kept: its batch commits first.
        if (Status committed = batches.commit(); !committed)
          return stop(std::move(committed).take_error(), number);
        return stop(std::move(value).take_error(), number);
      }
      if (auto text = line_item(*value)) {
        const Vandu item = new_text_item(std::move(*text), now_epoch_seconds());
        if (!ctx.dry_run)
          if (Status saved = batches.add(item, number); !saved)
            return stop(std::move(saved).take_error(), number);
        uids.push_back(item.uid);
      }
    }
    if (feed == std::string_view::npos) break;
    rest.remove_prefix(feed + 1);
  }
  if (Status committed = batches.commit(); !committed)
    return stop(std::move(committed).take_error(), 0);  // the rolled-back batch names its first line
  return print_imported(ctx, uids);
}

}  // namespace vandu
