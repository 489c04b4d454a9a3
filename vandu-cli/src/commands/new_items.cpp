/*
 * Holds the helpers that commands creating items share: reading standard input as UTF-8 text,
 * taking a one-line preview, building a new text item, and reporting what was added or would be
 * added. write_dry_run_notice stays silent in JSON modes. print_added flushes its report and,
 * after a real save, adds the saved uids to any write error.
 */
#include "commands/new_items.h"

#include <nlohmann/json.hpp>

#include "app/output.h"
#include "platform/std_streams.h"
#include "util/terminal_text.h"
#include "util/text.h"
#include "util/unicode_space.h"
#include "util/uuid7.h"
#include "vault/tag_input.h"

namespace vandu {
namespace {

constexpr std::string_view kDryRunPrefix = "[dry-run] would ";

}  // namespace

Result<std::string> read_stdin_text() {
  auto bytes = read_stdin();
  if (!bytes) return std::move(bytes).take_error().context("reading stdin");
  // Invalid UTF-8 is rejected before anything is built from it; otherwise the bytes are returned
  // as read.
  if (!is_valid_utf8(*bytes)) return Error("stream did not contain valid UTF-8").context("reading stdin");
  return bytes;
}

std::string text_preview(std::string_view text) {
  while (true) {
    const std::size_t feed = text.find('\n');
    const std::string_view line = trim_unicode_space(text.substr(0, feed));
    // For "\n   \n  hello  \nx" the first two lines trim to empty, and "hello" is returned, cut to
    // kPreviewChars characters.
    if (!line.empty()) return truncate_chars(line, kPreviewChars);
    // The last line is blank too, so there is no preview.
    if (feed == std::string_view::npos) return {};
    text.remove_prefix(feed + 1);
  }
}

Vandu new_text_item(NewText text, int64_t now) {
  Vandu item;
  item.uid = new_uuid7();
  item.kind = "string";
  item.source = std::string(kNewItemSource);
  item.created_at = now;
  item.updated_at = now;
  item.promoted = text.promoted;
  // byte_size counts bytes of the UTF-8 content, not characters.
  item.byte_size = static_cast<int64_t>(text.content.size());
  item.user_tags = normalize_tags(text.user_tags);
  item.title = std::move(text.title);
  item.note = std::move(text.note);
  // The preview is taken before content is moved into the item; swapping the two lines would
  // preview a moved-from string.
  item.preview = text_preview(text.content);
  item.content = std::move(text.content);
  return item;
}

// The description names items, tags and paths that came from the vault or
// the command line: it reaches a person, so it is made safe for a terminal.
std::string dry_run_line(std::string_view description) {
  return std::string(kDryRunPrefix) + terminal_safe(description) + "\n";
}

void write_dry_run_notice(OutputMode mode, std::string_view description) {
  if (is_json_mode(mode)) return;
  // A notice that cannot reach the error stream has nowhere else to go.
  write_stderr(dry_run_line(description)).ok();
}

Status print_added(OutputMode mode, const std::vector<std::string>& uids, bool dry_run) {
  Status printed;
  if (is_json_mode(mode)) {
    printed = print_json(mode, nlohmann::json{{"dry_run", dry_run}, {"uids", uids}});
  } else {
    std::string text;
    for (const std::string& uid : uids) {
      if (mode == OutputMode::Quiet)
        text += uid + "\n";
      else
        text += dry_run ? dry_run_line("add " + uid) : "added " + uid + "\n";
    }
    printed = write_stdout(text);
  }
  // Flushing here makes a write failure show up now, while the error can still name the saved
  // items.
  if (printed) printed = flush_stdout();
  // A dry run saved nothing, so its failure is returned without the "saved" context.
  if (printed || dry_run) return printed;
  std::string saved;
  // Uids a and b give "a, b".
  for (const std::string& uid : uids) saved += (saved.empty() ? "" : ", ") + uid;
  return std::move(printed).take_error().context("saved vandu " + saved +
                                                 ", but the report could not be written");
}

}  // namespace vandu
