#pragma once
// The front end's way into a pipeline: fetch missing models on first use
// (unless told not to), build the pipeline, print its load warnings.
#include "pipeline/pipeline.h"
#include "util/result.h"

namespace fenx {

struct LoadFlags {
  bool offline = false;
  bool no_ml = false;
  bool no_ocr = false;
  bool no_image_tags = false;
  bool vectors = false;
  bool label = false;
};

// Fails only when a needed download fails.
Result<Pipeline> load_pipeline(const LoadFlags& flags);

}  // namespace fenx
