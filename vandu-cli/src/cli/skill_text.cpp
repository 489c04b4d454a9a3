/*
 * Holds a fixed Markdown instruction text with a short front matter, and hands it out with every
 * line ending converted to CR LF. The source sits in a raw string literal written with plain line
 * feeds. with_crlf adds a carriage return before each line feed. skill_text builds that converted
 * copy once, on first call, in a function-local static, then returns a view into it. The view
 * stays valid for the rest of the program.
 */
#include "cli/skill_text.h"

#include <string>

namespace vandu {
namespace {

// Written with plain line feeds for readability; skill_text() hands out the
// CR LF form that agents on the desktop expect.
constexpr std::string_view kSkillSource = R"SKILL(---
name: vandu
description: >-
  Search, recall and add to the user's Vandu vault (their end-to-end-encrypted
  clipboard and knowledge store) from the terminal with the `vandu` CLI. Use it
  when the user wants to find, save, tag or recall something they copied:
  snippets, shell commands, links, notes, screenshots, files. Triggers: "what
  did I copy", "check my vault", "find that snippet in Vandu", "is vandu
  installed", "save this to my vault", "my clipboard history". Deletion is OFF
  by default.
---

# Vandu CLI

`vandu` is a thin shim over the **Vandu desktop app**'s on-device vault. It reads and writes the app's local database and blob cache directly — no network, no keys. The running app takes care of sync and ML enrichment. The CLI is light and made to be driven by an AI agent.

## Detect + get set up

- `vandu --version` confirms the CLI is installed and on the PATH.
- `vandu status` shows whether the desktop app is installed and how many vandus the vault holds. It **always exits 0**: check its output, or the `installed` field of `vandu --json status`. When the app is not set up, every other command fails with **exit code 3** — tell the user to install or open the Vandu desktop app.
- `vandu where` prints the data paths.
- `vandu skill --install` writes this skill into `~/.claude/skills/vandu/` so future agent sessions pick it up; `vandu skill` prints it to stdout.

## Output + exit codes

Prefer `--json` (or `--ndjson` for streams) for anything you parse; `-q` prints bare uids for pipelines. Exit codes: **0** ok, 1 failure (a file, folder or database error, the message naming the file; or memory running out), 2 usage, **3** app not installed or unavailable, 4 not found, **6** blocked by the delete guardrail. No other code is ever returned. In JSON mode errors arrive on stderr as `{"error": {"code": N, "message": "..."}}`.

## Reading (always allowed)

```bash
vandu --json search "deploy script" --limit 10     # full-text, ranked by FTS5 + bm25
vandu --json search "tag:ops kubectl" --vault      # tag filter, Vault only
vandu --json search --after 2024-06-01 --sort newest  # browse by date
vandu --json get <uid>                             # full uid or unique prefix
vandu get <uid> --raw                              # just the content body, for pipes
vandu --json list --vault --limit 20               # recent Vault vandus
vandu --json tags                                  # tag frequencies, user vs auto
vandu export <uid> ./photo.png                     # a photo/file blob from the local cache
vandu export <uid> ./out --all                     # every attachment of a bundle
```

Search notes: `tag:x` in the query or `--tag x` filters by tag. Punctuation and natural language are handled safely, so pass the user's words as they are. Uids may be given as a unique prefix.

## Writing (allowed, audited)

```bash
vandu add "kubectl rollout restart deploy/api" --tag ops --title "restart api"
echo "some text" | vandu add                       # stdin when no text and no --file
vandu add --file ./diagram.png --vault             # one file → a file vandu in the Vault
vandu add --file a.pdf --file b.pdf --title "Q3"   # many files → one bundle vandu
vandu tag <uid> +ops -- -draft                     # add/remove user tags (removals after --)
vandu edit <uid> --title "New title" --note "why it matters"
vandu promote <uid>                                # into the Vault
vandu unpromote <uid>                              # back to the stream
vandu copy <uid>                                   # its text back on the clipboard
```

Writes land in the app's local vault and are queued for sync; the running app uploads blobs, pushes to the cloud and enriches new vandus with ML (OCR, captions, tags, embeddings). `--dry-run` previews any mutating command. Every mutation is recorded in an audit log.

## Deletion is locked by default (important)

`vandu rm`, `vandu tag-rm` and `vandu purge` refuse with exit code 6 unless the user has granted the capability. **Do not enable deletion on your own**: never set `VANDU_ALLOW_DELETE`, never pass `--allow-delete` on your own initiative and never edit the config. When the user explicitly asks for a deletion and confirms it, the safe path is `vandu rm <uid> --allow-delete --yes`: it keeps a local trash backup and leaves a tombstone that the app syncs. Your shell is not an interactive terminal, so without `--yes` the command refuses (exit 6) instead of asking; pass `--yes` only after the user has confirmed in the conversation, and preview first with `vandu --dry-run rm <uid> --allow-delete --yes`. `vandu purge <uid> --hard --yes` is permanent, with no backup; use it only on an explicit, unambiguous instruction.

## Tips for agents

- Pipeline: `vandu -q search "tag:ops" | while read -r id; do vandu get "$id" --raw; printf '\n'; done` (`--raw` prints the body exactly as stored, with no final newline).
- JSON shapes: `search` and `list` give `{count, items}`; an item has `uid`, `created_at`, `updated_at`, `kind`, `source`, `promoted`, `byte_size`, `mime`, `filename`, `blob_key`, `tags`, `user_tags`, `title`, `note`, `content`, `preview`, `attachments`. `content` is the text; photos and files carry a `blob_key`.
- A bulk `rm`, `tag-rm` or `import` that fails part-way (exit 1) keeps what it had already saved: its error says how many vandus it changed, and the audit log lists them.
- Unsure of a command or flag? Run `vandu --help` or `vandu <cmd> --help`.
)SKILL";

// Puts '\r' before every '\n' and leaves all other bytes alone; "a\nb" becomes "a\r\nb", growing
// from 3 to 4 bytes. A '\n' already preceded by '\r' would still get another, so the input is
// expected to hold plain line feeds only.
std::string with_crlf(std::string_view text) {
  std::string out;
  // Reserves room for one added byte per 16 input bytes. This only sets the starting capacity; the
  // string still grows if there are more line feeds.
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // The carriage return goes in before the line feed, so each line ends in CR LF, in that order.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

// Every caller gets a view of the same stored text, so the text is converted only once however
// often this is called.
std::string_view skill_text() {
  // The static is initialised once, on first call; C++ makes that first initialisation safe even
  // if several threads call here at once. The string lives until the program ends, so the returned
  // view never dangles.
  static const std::string text = with_crlf(kSkillSource);
  return text;
}

}  // namespace vandu
