#pragma once
// What `add` and `import` share: reading standard input as text, the text
// preview, building a new text item, the dry-run notice and the added-uids
// output.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"
#include "util/run_context.h"
#include "vault/vandu_item.h"

namespace vandu {

// Items made by `vandu` come from an outside client of the desktop app.
inline constexpr std::string_view kNewItemSource = "api";

// All of standard input, which must be UTF-8; errors read "reading stdin: {cause}".
Result<std::string> read_stdin_text();

// The first line that is not blank once trimmed, trimmed and cut to 200
// characters; "" when every line is blank.
std::string text_preview(std::string_view text);

// The fields a new text item gets from its text and options.
struct NewText {
  std::string content;
  std::vector<std::string> user_tags;  // as typed; normalised, empties and repeats dropped
  std::optional<std::string> title;
  std::optional<std::string> note;
  bool promoted = false;
};
// A new text item with a fresh uid, created and updated `now`.
Vandu new_text_item(NewText text, int64_t now);

// "[dry-run] would {description}" and a line feed: how a dry run says what
// it would have done, in its notices and in its human report.
std::string dry_run_line(std::string_view description);

// dry_run_line on standard error, except in the JSON modes.
void write_dry_run_notice(OutputMode mode, std::string_view description);

// JSON modes: {"dry_run", "uids": [...]}; human: "added {uid}" a line, under
// a dry run "[dry-run] would add {uid}"; quiet: the uids. The report is
// flushed at once: when it cannot be written after a save, the error says
// that the item was saved and names its uid, so that nobody adds it again.
Status print_added(OutputMode mode, const std::vector<std::string>& uids, bool dry_run);

}  // namespace vandu
