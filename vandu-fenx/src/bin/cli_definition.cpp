/*
 * Builds the fenx command tree as plain data for the parser and the help renderer to read. Three
 * small helpers produce ArgDef values for flags, valued options and positionals. Each per-command
 * function fills in help texts, defaults, choices, hidden aliases and hidden or global marks.
 * build_cli_definition then hangs those commands under the root. Nothing here parses or prints.
 * The tree holds views of its texts, so every text must outlive it: string literals do, and the
 * two computed default texts in tags_command_definition are kept in function-local statics.
 */
#include "bin/cli_definition.h"

#include <string>

#include "json/json_writer.h"
#include "tags/binding_defaults.h"

namespace fenx {

namespace {

// A flag sets only id, long name and help. Its value_name stays empty, so option_name renders it
// as a bare "--name", and its type is left at the ArgDef default.
ArgDef flag(std::string_view id, std::string_view long_name, std::string_view help = {}) {
  return ArgDef{.id = id, .long_name = long_name, .help = help};
}

// A long option that takes one value. value_name is the placeholder shown as "<VALUE_NAME>" in
// help and messages. type picks the checker in the parser's check_and_store that validates the
// text and converts it.
ArgDef option(std::string_view id, std::string_view long_name, std::string_view value_name, ValueType type,
              std::string_view help = {}) {
  return ArgDef{.id = id, .long_name = long_name, .value_name = value_name, .type = type, .help = help};
}

// Positionals leave long_name empty, which is how both the renderer and the parser tell them from
// options. required chooses between "<NAME>" and "[NAME]" and adds the missing-argument check in
// finish. multiple lets one argument collect every further word, shown with a trailing "...".
ArgDef positional(std::string_view id, std::string_view value_name, ValueType type, bool required,
                  bool multiple, std::string_view help = {}) {
  return ArgDef{.id = id,
                .value_name = value_name,
                .type = type,
                .help = help,
                .required = required,
                .multiple = multiple};
}

// Marked global, so the parser accepts --speed at the root and at every level below it. The help
// lists it among the Options of every subcommand page.
ArgDef speed_option() {
  ArgDef speed = option(
      "speed", "speed", "SPEED", ValueType::speed,
      "How much of the machine the on-device passes may take: `gentle` (a quarter of the cores), "
      "`balanced` (default — spare cores up to 6, below foreground priority), or `fast` (up to 8, normal "
      "priority)");
  // long_help replaces help only on the long (--help) page. The short page shows the shorter text
  // followed by the "[default: balanced]" note.
  speed.long_help =
      "How much of the machine the on-device passes may take: `gentle` (a quarter of the cores), "
      "`balanced` (default — spare cores up to 6, below foreground priority), or `fast` (up to 8, normal "
      "priority).\n\n"
      "Labeling costs ~7.5 core-seconds per item, so on a small machine this is the difference between "
      "background noise and a stalled desktop. `FENX_THREADS` overrides the thread count outright.";
  // When --speed is absent, fill_defaults passes this text through the speed checker. The parsed
  // result therefore always holds a speed value.
  speed.default_text = "balanced";
  // Global options are also left out of the usage line's "[OPTIONS]" test. A command whose only
  // option is this inherited one therefore gets no "[OPTIONS]" in its usage.
  speed.global = true;
  return speed;
}

// The parser checks only types, repeats and required positionals here. No combination of these
// arguments is rejected by it, for example --text given together with paths.
CommandDef classify_command_definition() {
  ArgDef serve = flag("serve", "serve",
                      "Resident mode: load every model once, then read one JSON request per stdin line and "
                      "print one ClassificationRecord per line");
  // With this long_help (and label's), has_long_help is true for classify. On the short page, its
  // -h row therefore reads "Print help (see more with '--help')".
  serve.long_help =
      "Resident mode: load every model once, then read one JSON request per stdin line and print one "
      "ClassificationRecord per line.\n\n"
      "{\"kind\":\"string\",\"text\":\"…\"} {\"kind\":\"image\",\"path\":\"C:\\\\…\\\\shot.png\"}\n\n"
      "Model loading dominates a one-shot run — with the labeler on it is ~5 s of setup for ~0.7 s of work "
      "— so a background enricher going item-by-item should always use this instead of re-spawning. The "
      "flags above are fixed for the life of the process; restart to change them.";

  // A choice option: check_and_store rejects any value not among the four listed and prints the
  // list. When --kind is absent, "auto" is filled in.
  ArgDef kind = option("kind", "kind", "KIND", ValueType::choice, "Force the source kind for file paths");
  kind.default_text = "auto";
  kind.choices = {"auto", "string", "image", "file"};

  ArgDef label = flag("label", "label",
                      "Run the open-vocabulary labeler (title → `caption` + searchable text, topical tags → "
                      "vandu_tags) on text and images. ~0.7 s/item on CPU; downloads the model (~666 MB) on "
                      "first use");
  label.long_help =
      "Run the open-vocabulary labeler (title → `caption` + searchable text, topical tags → vandu_tags) on "
      "text and images. ~0.7 s/item on CPU; downloads the model (~666 MB) on first use.\n\n"
      "`--enrich` is the old name for this and still works: it used to mean the Florence-2 caption pass, "
      "which this replaced.";
  // find_option resolves --enrich to this same ArgDef, so both spellings store under the id
  // "label". Giving both counts as a repeat of one argument and is an error.
  label.hidden_aliases = {"enrich"};

  // Typed as text, so any UTF-8 value is accepted and stored under its id.
  ArgDef enrich_detail = option(
      "enrich_detail", "enrich-detail", "ENRICH_DETAIL", ValueType::text,
      "Deprecated no-ops from the Florence-2 enrichment pass. Accepted so a previously-shipped app that "
      "still passes them keeps working; the labeler has no caption-length or object-detection knob");
  // Hidden keeps it out of the help page, the "[OPTIONS]" test of the usage line and the
  // similar-name tips. The parser still accepts and stores it.
  enrich_detail.hidden = true;
  // This option has no help text and is hidden as well, so it never appears on any page.
  ArgDef enrich_objects = flag("enrich_objects", "enrich-objects");
  enrich_objects.hidden = true;

  // Argument order here is the order of rows in the help's Arguments and Options sections. For
  // positionals it is also the order in which parse_word fills them.
  return CommandDef{
      .name = "classify",
      .about = "Classify files or stdin; prints one ClassificationRecord (JSON) per item",
      .args =
          {
              positional("paths", "PATHS", ValueType::path, false, true,
                         "Files to classify (magic-byte routed: image/file/text)"),
              option("text", "text", "TEXT", ValueType::text,
                     "Classify this literal string instead of files"),
              flag("stdin", "stdin", "Read item content from stdin (classified as a string)"),
              serve,
              kind,
              flag("offline", "offline", "Never touch the network (skip the first-run model download)"),
              flag("no_ml", "no-ml", "Stage A only: no ONNX models, no OCR"),
              flag("no_ocr", "no-ocr",
                   "Skip OCR (no extracted text from images); keeps tags/category/embeddings"),
              flag("no_image_tags", "no-image-tags",
                   "Skip CLIP content tags on images; keeps the image category"),
              label,
              enrich_detail,
              enrich_objects,
              flag("vectors", "vectors", "Include raw embedding vectors inline"),
              flag("compact", "compact", "Compact single-line JSON"),
          },
  };
}

// None of these three arguments has help text, so their help rows show the name alone with no text
// column. With no long texts the command's -h row reads plain "Print help".
CommandDef embed_command_definition() {
  return CommandDef{
      .name = "embed",
      .about =
          "Embed a search query into a bge vector (query-prefixed, L2-normalized), matching the document "
          "vectors `classify --vectors` emits. With --serve, loads the model once and reads one query "
          "per stdin line, printing one compact vector JSON per line (for fast search-as-you-type)",
      .args = {option("query", "query", "QUERY", ValueType::text), flag("serve", "serve"),
               flag("compact", "compact")},
  };
}

// Its subcommand_rule is required. A bare "fenx models" prints this help page with the usage-error
// status. Ending at this level after any other argument is an error that lists download, status,
// path, prune and help.
CommandDef models_command_definition() {
  ArgDef label = flag("label", "label",
                      "Also fetch the optional Qwen3.5 open-vocabulary labeler (~666 MB). `--enrich` is "
                      "accepted as the old name for this");
  // The same hidden alias as classify's label flag, so --enrich resolves here too.
  label.hidden_aliases = {"enrich"};
  return CommandDef{
      .name = "models",
      .about = "Manage local models",
      .subcommands =
          {
              {.name = "download",
               .about = "Download the core models (~750 MB total) to the local cache",
               .args = {label}},
              {.name = "status", .about = "Show what's downloaded"},
              {.name = "path", .about = "Print the model cache directory"},
              {.name = "prune",
               .about = "Delete models this install can no longer use (e.g. Florence-2, which Qwen3.5 "
                        "replaced). Run on upgrade; safe to run repeatedly",
               .args =
                   {
                       flag("deep", "deep",
                            "Also drop fallbacks this install will never reach: CLIP behind MobileCLIP2, BGE "
                            "behind Gemma, and the text tower when no user taxonomy needs it. All "
                            "re-downloadable"),
                       flag("dry_run", "dry-run", "Report what would go without deleting anything"),
                       flag("json", "json", "Emit JSON instead of a human summary"),
                   }},
          },
      .subcommand_rule = SubcommandRule::required,
  };
}

// MANIFEST is required and single. A run without it fails in finish with "the following required
// arguments were not provided" followed by "<MANIFEST>". --limit goes through the count checker.
CommandDef eval_command_definition() {
  return CommandDef{
      .name = "eval",
      .about = "Run the evaluation harness over a labeled corpus manifest",
      .args =
          {
              positional("manifest", "MANIFEST", ValueType::path, true, false),
              option("report", "report", "REPORT", ValueType::path, "Write a markdown report here"),
              option("json", "json", "JSON", ValueType::path, "Write the full JSON report here"),
              option("limit", "limit", "LIMIT", ValueType::count, "Only the first N items"),
              flag("offline", "offline"),
              flag("no_ml", "no-ml"),
          },
  };
}

// With the optional rule, "fenx rules" alone parses without error and ends with no subcommand
// below rules. Because the rule isn't none, every unescaped word at this level is taken as a
// subcommand name, so rules itself can take no positional.
CommandDef rules_command_definition() {
  return CommandDef{
      .name = "rules",
      .about = "Manage user-defined global tagging rules (user-rules.json)",
      .subcommands =
          {
              {.name = "init", .about = "Create a commented sample user-rules.json (won't overwrite)"},
              {.name = "test",
               .about = "Apply the rules to a text and show what they'd tag",
               .args = {positional("text", "TEXT", ValueType::text, true, false)}},
          },
      .subcommand_rule = SubcommandRule::optional,
  };
}

// The note "[default: …]" and the value filled in for an omitted option both come from the shared
// constants. fill_defaults feeds these texts back through parse_f32 and parse_u32.
CommandDef tags_command_definition() {
  // The definition keeps views: the texts of the defaults live for the run.
  static const std::string threshold_text = format_plain_f32(kDefaultTagThreshold);
  static const std::string min_count_text = std::to_string(kDefaultTagMinCount);
  ArgDef threshold = option("threshold", "threshold", "THRESHOLD", ValueType::f32,
                            "Cosine at or above which two tags are the same facet");
  threshold.default_text = threshold_text;
  ArgDef min_count = option("min_count", "min-count", "MIN_COUNT", ValueType::u32,
                            "Emissions before a tag becomes a visible facet");
  min_count.default_text = min_count_text;
  // The bound subcommand sets long_about, so "fenx tags bound --help" shows the stdin JSON
  // example. -h shows only the one-line about.
  return CommandDef{
      .name = "tags",
      .about = "Tag tooling (e.g. the query-side tag-expansion vector table)",
      .subcommands =
          {
              {.name = "bound",
               .about = "Bound the open-vocabulary tag stream: snap near-duplicates onto one representative "
                        "and report which representatives have recurred enough to become visible facets",
               .long_about =
                   "Bound the open-vocabulary tag stream: snap near-duplicates onto one representative and "
                   "report which representatives have recurred enough to become visible facets.\n\n"
                   "Stateless — the corpus vocabulary is passed in and the updated one comes back, so the "
                   "vault stays the single source of truth. Reads one JSON object on stdin:\n\n"
                   "{\"vocabulary\": [{\"tag\": \"development\", \"count\": 18, \"vec\": [...]}], "
                   "\"emitted\": "
                   "[\"dev\", \"roofing\", \"roofing\"]}\n\n"
                   "and prints {mapping, added, counts, promoted}. `emitted` may repeat; repeats are "
                   "counted, "
                   "which is what drives promotion. `added` carries every newly-embedded string — aliases "
                   "included — and all of it must be stored, because --reconcile needs the alias rows to "
                   "work at all.",
               .args =
                   {
                       threshold,
                       min_count,
                       flag("reconcile", "reconcile",
                            "Re-agglomerate the passed-in vocabulary against itself instead of absorbing "
                            "`emitted`. Run periodically: online absorption sees tags in arrival order, so "
                            "representatives drift"),
                       flag("compact", "compact"),
                   }},
              {.name = "vectors",
               .about =
                   "Embed every searchable tag's gloss (document prefix) and print the table as JSON "
                   "`{model_version, dim, gloss_hash, tags:[{tag, vec}]}` — the query-side tag-expansion "
                   "table the app loads for semantic tag matching",
               .args = {flag("compact", "compact")}},
          },
      .subcommand_rule = SubcommandRule::required,
  };
}

// Only bake exists below prompts. Its --out has no default text, so leaving it out stores nothing
// under that id.
CommandDef prompts_command_definition() {
  return CommandDef{
      .name = "prompts",
      .about = "Bake the taxonomy's image-prompt embeddings into the shippable asset",
      .long_about =
          "Bake the taxonomy's image-prompt embeddings into the shippable asset.\n\n"
          "Build-time only, and the reason the 254 MB MobileCLIP2 text tower is no longer in the default "
          "download: it embeds the ~60 fixed prompt strings once, here, and the result is compiled into the "
          "binary. Re-run whenever taxonomy.json's clip_prompts or image_tags change, or the loader will "
          "miss "
          "the baked cache (fingerprint mismatch) and ask for the tower again.\n\n"
          "fenx prompts bake --out vandu-fenx/assets/mobileclip2-prompts.json",
      .subcommands =
          {
              {.name = "bake",
               .about = "Embed the taxonomy prompts with the text tower and write the asset",
               .args = {option("out", "out", "OUT", ValueType::path,
                               "Where to write the JSON (default: stdout)")}},
          },
      .subcommand_rule = SubcommandRule::required,
  };
}

// The parser checks no combination of paths, --text and --stdin. It accepts any mix of them, or
// none at all, since paths is optional.
CommandDef label_command_definition() {
  return CommandDef{
      .name = "label",
      .about =
          "Open-vocabulary label: a title plus free-form topical tags, from the local Qwen3.5 labeler. "
          "This is the output the closed taxonomy cannot produce; `classify` still owns the category",
      .long_about =
          "Open-vocabulary label: a title plus free-form topical tags, from the local Qwen3.5 labeler. This "
          "is the output the closed taxonomy cannot produce; `classify` still owns the category.\n\n"
          "Prints one JSON object per item. Downloads the model (~666 MB) on first use unless --offline.",
      .args =
          {
              positional("paths", "PATHS", ValueType::path, false, true,
                         "Images or text files to label (images use the vision tower)"),
              option("text", "text", "TEXT", ValueType::text, "Label this literal string instead of files"),
              flag("stdin", "stdin", "Read the item from stdin"),
              flag("offline", "offline", "Never touch the network (fail instead of downloading the model)"),
              flag("raw", "raw",
                   "Emit the model's raw completion alongside the parsed label. This is what "
                   "`../labeler-lab/label_reference.py` prints, so the two can be diffed token-for-token — "
                   "greedy decode is deterministic, so any divergence is a porting bug, not noise"),
              flag("compact", "compact", "Compact single-line JSON"),
          },
  };
}

}  // namespace

// synopsis replaces the generated usage line only for the root. Each subcommand builds its own
// usage from its arguments. version is set only here, and version_page looks at the current
// command, so -V and --version work only before a subcommand is entered. doctor and taxonomy take
// no arguments and have no subcommands.
CommandDef build_cli_definition() {
  return CommandDef{
      .name = "fenx",
      .version = "0.1.0",
      .about = "Vandu's local classification pipeline",
      .synopsis = "[--speed <SPEED>] <COMMAND>",
      .args = {speed_option()},
      .subcommands =
          {
              classify_command_definition(),
              embed_command_definition(),
              models_command_definition(),
              eval_command_definition(),
              {.name = "doctor", .about = "Check the installation: models, runtimes, and a self-test"},
              {.name = "taxonomy",
               .about = "Print the effective taxonomy (categories, thresholds, tag mapping)"},
              rules_command_definition(),
              tags_command_definition(),
              prompts_command_definition(),
              label_command_definition(),
          },
      .subcommand_rule = SubcommandRule::required,
  };
}

}  // namespace fenx
