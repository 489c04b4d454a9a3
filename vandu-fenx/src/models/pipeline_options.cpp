/*
 * Default pipeline options: the environment's models folder; learned stages, OCR and image tags
 * on; labeler and raw vectors off.
 */
#include "models/pipeline_options.h"

#include "models/models_dir.h"

namespace fenx {

PipelineOptions default_pipeline_options() {
  PipelineOptions options;
  options.models_dir = models_dir();
  options.ml = true;
  options.ocr = true;
  options.image_tags = true;
  options.label = false;
  options.vectors = false;
  return options;
}

}  // namespace fenx
