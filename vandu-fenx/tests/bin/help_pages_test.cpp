// Complete help pages, byte for byte, as the built program prints them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fenx_run.h"

namespace {

using testsupport::ProgramResult;
using testsupport::run_fenx;

// Pieces that several pages share: the command list, the --speed option in
// its short and long forms, and the long form of --help.
const char kCommandList[] = R"TXT(Commands:
  classify  Classify files or stdin; prints one ClassificationRecord (JSON) per item
  embed     Embed a search query into a bge vector (query-prefixed, L2-normalized), matching the document vectors `classify --vectors` emits. With --serve, loads the model once and reads one query per stdin line, printing one compact vector JSON per line (for fast search-as-you-type)
  models    Manage local models
  eval      Run the evaluation harness over a labeled corpus manifest
  doctor    Check the installation: models, runtimes, and a self-test
  taxonomy  Print the effective taxonomy (categories, thresholds, tag mapping)
  rules     Manage user-defined global tagging rules (user-rules.json)
  tags      Tag tooling (e.g. the query-side tag-expansion vector table)
  prompts   Bake the taxonomy's image-prompt embeddings into the shippable asset
  label     Open-vocabulary label: a title plus free-form topical tags, from the local Qwen3.5 labeler. This is the output the closed taxonomy cannot produce; `classify` still owns the category
  help      Print this message or the help of the given subcommand(s)
)TXT";

// The one-line form of --speed, used on the -h pages (the root short page, models prune and
// label). The two blanks after <SPEED> align its text with the other short entries.
const char kSpeedShort[] =
    R"TXT(      --speed <SPEED>  How much of the machine the on-device passes may take: `gentle` (a quarter of the cores), `balanced` (default — spare cores up to 6, below foreground priority), or `fast` (up to 8, normal priority) [default: balanced]
)TXT";

// The multi-line form of --speed, used on the --help pages: the description is indented below the
// flag, with blank lines between paragraphs and the default on a line of its own.
const char kSpeedLong[] = R"TXT(      --speed <SPEED>
          How much of the machine the on-device passes may take: `gentle` (a quarter of the cores), `balanced` (default — spare cores up to 6, below foreground priority), or `fast` (up to 8, normal priority).

          Labeling costs ~7.5 core-seconds per item, so on a small machine this is the difference between background noise and a stalled desktop. `FENX_THREADS` overrides the thread count outright.

          [default: balanced]
)TXT";

// The leading newline supplies the blank line that separates this entry from the option printed
// before it on a long page.
const char kHelpLong[] = R"TXT(
  -h, --help
          Print help (see a summary with '-h')
)TXT";

// Pages are built by joining the shared pieces in print order. Because the comparison is byte for
// byte, any change to a piece's blank lines or spacing changes every page that uses it.
const std::string kRootShort = std::string(R"TXT(Vandu's local classification pipeline

Usage: fenx [--speed <SPEED>] <COMMAND>

)TXT") + kCommandList + "\nOptions:\n" +
                               kSpeedShort +
                               R"TXT(  -h, --help           Print help (see more with '--help')
  -V, --version        Print version
)TXT";

// kHelpLong begins with its own blank line, and the literal after it opens with another newline,
// so every pair of long entries, including --version, is separated by exactly one blank line.
const std::string kRootLong = std::string(R"TXT(Vandu's local classification pipeline

Usage: fenx [--speed <SPEED>] <COMMAND>

)TXT") + kCommandList + "\nOptions:\n" +
                              kSpeedLong + kHelpLong + R"TXT(
  -V, --version
          Print version
)TXT";

// The global --speed and --help entries close the classify page, so a subcommand page lists the
// global option as well as its own. In a raw literal the two backslashes in the image path are two
// real characters, so the page must print them doubled.
const std::string kClassifyLong =
    std::string(R"TXT(Classify files or stdin; prints one ClassificationRecord (JSON) per item

Usage: fenx classify [OPTIONS] [PATHS]...

Arguments:
  [PATHS]...
          Files to classify (magic-byte routed: image/file/text)

Options:
      --text <TEXT>
          Classify this literal string instead of files

      --stdin
          Read item content from stdin (classified as a string)

      --serve
          Resident mode: load every model once, then read one JSON request per stdin line and print one ClassificationRecord per line.

          {"kind":"string","text":"…"} {"kind":"image","path":"C:\\…\\shot.png"}

          Model loading dominates a one-shot run — with the labeler on it is ~5 s of setup for ~0.7 s of work — so a background enricher going item-by-item should always use this instead of re-spawning. The flags above are fixed for the life of the process; restart to change them.

      --kind <KIND>
          Force the source kind for file paths

          [default: auto]
          [possible values: auto, string, image, file]

      --offline
          Never touch the network (skip the first-run model download)

      --no-ml
          Stage A only: no ONNX models, no OCR

      --no-ocr
          Skip OCR (no extracted text from images); keeps tags/category/embeddings

      --no-image-tags
          Skip CLIP content tags on images; keeps the image category

      --label
          Run the open-vocabulary labeler (title → `caption` + searchable text, topical tags → vandu_tags) on text and images. ~0.7 s/item on CPU; downloads the model (~666 MB) on first use.

          `--enrich` is the old name for this and still works: it used to mean the Florence-2 caption pass, which this replaced.

      --vectors
          Include raw embedding vectors inline

      --compact
          Compact single-line JSON

)TXT") +
    kSpeedLong + kHelpLong;

// The --compact entry has no description, so it is followed only by the blank line that closes the
// entry before the shared --speed text.
const std::string kTagsBoundLong =
    std::string(
        R"TXT(Bound the open-vocabulary tag stream: snap near-duplicates onto one representative and report which representatives have recurred enough to become visible facets.

Stateless — the corpus vocabulary is passed in and the updated one comes back, so the vault stays the single source of truth. Reads one JSON object on stdin:

{"vocabulary": [{"tag": "development", "count": 18, "vec": [...]}], "emitted": ["dev", "roofing", "roofing"]}

and prints {mapping, added, counts, promoted}. `emitted` may repeat; repeats are counted, which is what drives promotion. `added` carries every newly-embedded string — aliases included — and all of it must be stored, because --reconcile needs the alias rows to work at all.

Usage: fenx tags bound [OPTIONS]

Options:
      --threshold <THRESHOLD>
          Cosine at or above which two tags are the same facet

          [default: 0.85]

      --min-count <MIN_COUNT>
          Emissions before a tag becomes a visible facet

          [default: 2]

      --reconcile
          Re-agglomerate the passed-in vocabulary against itself instead of absorbing `emitted`. Run periodically: online absorption sees tags in arrival order, so representatives drift

      --compact

)TXT") +
    kSpeedLong + kHelpLong;

// A command without long texts has one page, whatever was asked for.
const std::string kModelsPrune =
    std::string(
        R"TXT(Delete models this install can no longer use (e.g. Florence-2, which Qwen3.5 replaced). Run on upgrade; safe to run repeatedly

Usage: fenx models prune [OPTIONS]

Options:
      --deep           Also drop fallbacks this install will never reach: CLIP behind MobileCLIP2, BGE behind Gemma, and the text tower when no user taxonomy needs it. All re-downloadable
      --dry-run        Report what would go without deleting anything
      --json           Emit JSON instead of a human summary
)TXT") +
    kSpeedShort + "  -h, --help           Print help\n";

// The help entry here says "(see more with '--help')", whereas models prune prints a bare "Print
// help". That difference separates a command that has long texts from one with a single page.
const std::string kLabelShort =
    std::string(
        R"TXT(Open-vocabulary label: a title plus free-form topical tags, from the local Qwen3.5 labeler. This is the output the closed taxonomy cannot produce; `classify` still owns the category

Usage: fenx label [OPTIONS] [PATHS]...

Arguments:
  [PATHS]...  Images or text files to label (images use the vision tower)

Options:
      --text <TEXT>    Label this literal string instead of files
      --stdin          Read the item from stdin
      --offline        Never touch the network (fail instead of downloading the model)
      --raw            Emit the model's raw completion alongside the parsed label. This is what `../labeler-lab/label_reference.py` prints, so the two can be diffed token-for-token — greedy decode is deterministic, so any divergence is a porting bug, not noise
      --compact        Compact single-line JSON
)TXT") +
    kSpeedShort + "  -h, --help           Print help (see more with '--help')\n";

// Only the head of the prompts page is fixed text; the entry that uses it sets only_the_start.
const char kPromptsLongHead[] = R"TXT(Bake the taxonomy's image-prompt embeddings into the shippable asset.

Build-time only, and the reason the 254 MB MobileCLIP2 text tower is no longer in the default download: it embeds the ~60 fixed prompt strings once, here, and the result is compiled into the binary. Re-run whenever taxonomy.json's clip_prompts or image_tags change, or the loader will miss the baked cache (fingerprint mismatch) and ask for the tower again.

fenx prompts bake --out vandu-fenx/assets/mobileclip2-prompts.json

Usage: fenx prompts <COMMAND>

Commands:
  bake  Embed the taxonomy prompts with the text tower and write the asset
  help  Print this message or the help of the given subcommand(s)
)TXT";

// args are passed to the program after its own name, and text is the whole standard output
// expected for them.
struct Page {
  std::vector<std::string> args;
  std::string text;
  // The page goes on past `text` (a list that grows with the taxonomy).
  bool only_the_start = false;
};

TEST(HelpPages, CompletePagesByteForByte) {
  // The bare "help" command must print the same page as --help. models prune has no long texts, so
  // -h and --help must print the same page.
  const Page pages[] = {
      {{"-h"}, kRootShort},
      {{"--help"}, kRootLong},
      {{"help"}, kRootLong},
      {{"classify", "--help"}, kClassifyLong},
      {{"tags", "bound", "--help"}, kTagsBoundLong},
      {{"models", "prune", "-h"}, kModelsPrune},
      {{"models", "prune", "--help"}, kModelsPrune},
      {{"label", "-h"}, kLabelShort},
      {{"prompts", "--help"}, kPromptsLongHead, true},
  };
  for (const auto& page : pages) {
    // run_fenx runs the built program. status is the exit code, out is standard output and err is
    // standard error.
    ProgramResult r = run_fenx(page.args);
    EXPECT_EQ(r.status, 0) << page.args.front();
    EXPECT_EQ(r.err, "");
    // substr(0, n) returns the whole output when it is shorter than n, so an output cut short
    // still fails the comparison instead of throwing.
    const std::string shown = page.only_the_start ? r.out.substr(0, page.text.size()) : r.out;
    // The message shows only the first argument, which is enough to tell the rows apart.
    EXPECT_EQ(shown, page.text) << "fenx " << page.args.front() << " ...";
  }
}

// Hidden options and the hidden alias never appear, on any page.
TEST(HelpPages, HiddenEntriesStayHidden) {
  // Both page forms of classify and of models download are checked, since a hidden entry could
  // leak into only one of the two layouts.
  const std::vector<std::vector<std::string>> pages = {{"classify", "-h"},
                                                       {"classify", "--help"},
                                                       {"models", "download", "-h"},
                                                       {"models", "download", "--help"}};
  for (const auto& args : pages) {
    ProgramResult r = run_fenx(args);
    EXPECT_EQ(r.status, 0);
    // The output is printed on failure so the leaked text can be seen in context.
    EXPECT_EQ(r.out.find("--enrich-detail"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("--enrich-objects"), std::string::npos) << r.out;
    // The pattern needs a newline and the six-space option indent, so it matches only an option
    // line starting with --enrich. The classify page still mentions `--enrich` in the prose of
    // --label, inside backticks and at deeper indent, and that mention does not match.
    EXPECT_EQ(r.out.find("\n      --enrich"), std::string::npos) << r.out;
  }
}

}  // namespace
