#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "bin/commands.h"
#include "bin/load_pipeline.h"
#include "evaluation/eval_report.h"
#include "evaluation/evaluation.h"
#include "platform/files.h"
#include "util/system_error_text.h"
#include "util/text_columns.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

// Creates or replaces the file; the error is the system's text alone.
Status write_text_file(const fs::path& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return make_error(system_error_text(errno));
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int write_errno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written) return make_error(system_error_text(write_errno));
  if (!closed) return make_error(system_error_text(errno));
  return {};
}

std::string bool_text(bool value) { return value ? "true" : "false"; }

}  // namespace

Status eval_command(EvalArgs args) {
  LoadFlags flags;
  flags.offline = args.offline;
  flags.no_ml = args.no_ml;
  Result<Pipeline> loaded = load_pipeline(flags);
  if (!loaded) return std::move(loaded).take_error();
  Pipeline& pipeline = *loaded;

  const auto started = std::chrono::steady_clock::now();
  // A warning ends the progress line it interrupts.
  const EvalWarnings warn = [](const std::string& warning) { std::cerr << "\nwarning: " << warning << "\n"; };
  Result<EvalReport> report = run_eval(pipeline, args.manifest, args.limit, warn, std::cerr);
  if (!report) return std::move(report).take_error();

  const bool ml = pipeline.text_model != nullptr || pipeline.image_model != nullptr;
  const std::string title = "fenx eval \u2014 " + display_path(args.manifest) + " (" +
                            std::to_string(report->items) + " items, ml=" + bool_text(ml) +
                            ", ocr=" + bool_text(pipeline.ocr != nullptr) + ")";
  const std::string markdown = eval_markdown(*report, title);
  const std::string shown = markdown + "\n";
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fflush(stdout);

  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - started;
  std::cerr << "eval wall time: " << fixed(wall.count(), 1) << "s\n";

  if (args.report) {
    if (Status written = write_text_file(*args.report, markdown); !written) return written;
    std::cerr << "report written to " << display_path(*args.report) << "\n";
  }
  if (args.json) {
    if (Status written = write_text_file(*args.json, eval_report_json(*report)); !written) return written;
    std::cerr << "json written to " << display_path(*args.json) << "\n";
  }
  return {};
}

}  // namespace fenx
