// copy: puts an item's text (or, for a file item, its file name) on the
// clipboard. The vault is only read, also under --dry-run, which copy ignores.
#include "commands/commands.h"
#include "commands/mutation.h"
#include "commands/text_arguments.h"
#include "platform/clipboard.h"
#include "platform/std_streams.h"
#include "util/terminal_text.h"
#include "vault/short_ids.h"
#include "vault/vault_open.h"

namespace vandu {

Status cmd_copy(UidArg args, const RunContext& ctx) {
  if (Status text = require_utf8({{"UID", args.uid}}); !text) return text;
  auto db = open_vault();
  if (!db) return std::move(db).take_error();
  auto item = fetch_item(*db, args.uid);
  if (!item) return std::move(item).take_error();
  const std::optional<std::string>& text = item->content ? item->content : item->filename;
  if (!text) return exit_error(EXIT_FAILURE, "nothing copyable on this vandu (no text)");
  if (Status copied = set_clipboard_text(*text); !copied) return copied;
  if (is_json_mode(ctx.mode)) return {};
  auto shown = short_id(*db, item->uid);
  if (!shown) return std::move(shown).take_error();
  return write_stdout("copied " + terminal_safe(*shown) + " to the clipboard\n");
}

}  // namespace vandu
