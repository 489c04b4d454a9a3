#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <utility>
#include <vector>

#include "bin/commands.h"
#include "bin/load_pipeline.h"
#include "bin/serve_classify.h"
#include "bin/stdin_reader.h"
#include "pipeline/item_pipeline.h"
#include "platform/process.h"
#include "record/record_writer.h"
#include "util/system_error_text.h"

namespace fenx {

namespace {

// Prints one record as soon as its item is done, so that a long run shows
// its results as it goes, holds one record at a time, and keeps the records
// made before an item that fails. Its warnings go to standard error first.
Status print_item(const ClassifiedItem& item, bool compact) {
  for (const std::string& warning : item.warnings) std::fprintf(stderr, "warning: %s\n", warning.c_str());
  std::string text = compact ? write_record_compact(item.record) : write_record_pretty(item.record);
  text += '\n';
  platform::WholeWrite whole;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return {};
  // Output that cannot be written fails the command at once: the items
  // after it would be classified for nothing.
  return make_error("write standard output: " + system_error_text(errno != 0 ? errno : EIO));
}

}  // namespace

Status classify_command(ClassifyArgs args) {
  if (args.paths.empty() && !args.text && !args.stdin && !args.serve)
    return make_error("nothing to classify: pass paths, --text, --stdin, or --serve");

  LoadFlags flags;
  flags.offline = args.offline;
  flags.no_ml = args.no_ml;
  flags.no_ocr = args.no_ocr;
  flags.no_image_tags = args.no_image_tags;
  flags.vectors = args.vectors;
  flags.label = args.label;
  auto loaded = load_pipeline(flags);
  if (!loaded.ok()) return std::move(loaded).take_error();
  Pipeline& pipeline = loaded.value();

  if (args.serve) {
    std::signal(SIGPIPE, SIG_IGN);
    return serve_classify(pipeline, STDIN_FILENO, stdout);
  }

  // A stop signal never leaves half a record on standard output.
  platform::finish_lines_before_stop_signals();
  if (args.text) {
    if (Status s = print_item(classify_string(pipeline, std::move(*args.text)), args.compact); !s) return s;
  }
  if (args.stdin) {
    auto all = read_all_utf8(stdin);
    if (!all.ok()) return std::move(all).take_error();
    if (Status s = print_item(classify_string(pipeline, std::move(all.value())), args.compact); !s) return s;
  }
  const PathKind kind = path_kind_from_text(args.kind);
  for (const auto& path : args.paths) {
    auto item = classify_path(pipeline, path, kind);
    if (!item.ok()) return std::move(item).take_error();
    if (Status s = print_item(*item, args.compact); !s) return s;
  }
  // The models and sessions are dropped with the process, not one by one.
  platform::keep_until_process_end(std::move(pipeline));
  return {};
}

}  // namespace fenx
