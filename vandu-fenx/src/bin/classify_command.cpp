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

namespace fenx {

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
    return serve_classify(pipeline, stdin, stdout);
  }

  std::vector<ClassificationRecord> records;
  if (args.text) records.push_back(classify_string(pipeline, std::move(*args.text)));
  if (args.stdin) {
    auto all = read_all_utf8(stdin);
    if (!all.ok()) return std::move(all).take_error();
    records.push_back(classify_string(pipeline, std::move(all.value())));
  }
  const PathKind kind = path_kind_from_text(args.kind);
  for (const auto& path : args.paths) {
    auto record = classify_path(pipeline, path, kind);
    if (!record.ok()) return std::move(record).take_error();
    records.push_back(std::move(record.value()));
  }

  for (const auto& record : records) {
    std::string line = args.compact ? write_record_compact(record) : write_record_pretty(record);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  std::fflush(stdout);
  // The models and sessions are dropped with the process, not one by one.
  platform::keep_until_process_end(std::move(pipeline));
  return {};
}

}  // namespace fenx
