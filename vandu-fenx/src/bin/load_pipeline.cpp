/*
 * Turns the front end's flags into pipeline options, fetching missing models first unless ML is
 * off or the run is offline, and prints the build's warnings to standard error.
 */
#include "bin/load_pipeline.h"

#include <cstdio>
#include <iostream>
#include <utility>

#include "models/downloads.h"
#include "models/models_dir.h"

namespace fenx {

Result<Pipeline> load_pipeline(const LoadFlags& flags) {
  PipelineOptions options;
  options.models_dir = models_dir();
  if (!flags.no_ml && !flags.offline) {
    if (auto fetched = first_run_download(options.models_dir, flags.label, std::cerr); !fetched.ok())
      return std::move(fetched).take_error();
  }
  options.ml = !flags.no_ml;
  // OCR needs ML, so --no-ml turns it off too, while image_tags follows only its own flag.
  options.ocr = !flags.no_ml && !flags.no_ocr;
  options.image_tags = !flags.no_image_tags;
  options.label = flags.label;
  options.vectors = flags.vectors;
  Pipeline pipeline = build_pipeline(std::move(options));
  for (const auto& w : pipeline.taxonomy_warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
  for (const auto& w : pipeline.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
  return pipeline;
}

}  // namespace fenx
