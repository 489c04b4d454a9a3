#pragma once
// What the item pipeline is built with: the models folder and the switches
// of the learned stages.
#include <filesystem>

namespace fenx {

struct PipelineOptions {
  std::filesystem::path models_dir;
  bool ml = true;  // learned stages
  bool ocr = true;
  bool image_tags = true;
  bool label = false;    // the labeler
  bool vectors = false;  // raw embedding vectors in the record
};

// The options of `doctor`: the models folder of the environment, learned
// stages, OCR and image tags on, labeler and raw vectors off.
PipelineOptions default_pipeline_options();

}  // namespace fenx
