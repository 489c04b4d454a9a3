#pragma once
// The loaded pipeline: the taxonomy, the user rules and whichever learned
// stages could be loaded, built once per command and lent to every item.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/pipeline_options.h"
#include "record/learned_stages.h"
#include "stage_a/user_rules.h"
#include "taxonomy/taxonomy.h"
#include "util/result.h"

namespace fenx {

struct Pipeline {
  std::unique_ptr<TextHead> text_model;
  std::unique_ptr<Labeler> labeler;
  Taxonomy taxonomy;
  // As passed in; `options.label` doubles as the per-item label switch that
  // the front end may change between items.
  PipelineOptions options;
  std::vector<UserRule> user_rules;
  std::vector<std::string> warnings;  // in load order
  // Why the user's taxonomy file was refused for the built-in one, if it was;
  // apart from `warnings`, because every command reports it on standard error.
  std::vector<std::string> taxonomy_warnings;
  std::unique_ptr<ImageStage> image_model;
  std::unique_ptr<OcrEngine> ocr;
};

// How each learned stage is found and loaded. The defaults use the model
// registry and the real loaders; tests substitute their own.
struct StageLoaders {
  // Nothing when ONNX Runtime is loaded, else the error of loading it.
  std::function<std::optional<std::string>(const std::filesystem::path&)> onnxruntime_error;
  std::function<bool(const std::filesystem::path&)> text_model_present;
  std::function<Result<std::unique_ptr<TextHead>>(const std::filesystem::path&, const Taxonomy&)>
      load_text_head;
  std::function<bool(const std::filesystem::path&)> image_model_present;
  std::function<Result<std::unique_ptr<ImageStage>>(const std::filesystem::path&, const Taxonomy&)>
      load_image_stage;
  std::function<bool(const std::filesystem::path&)> labeler_present;
  std::function<Result<std::unique_ptr<Labeler>>(const std::filesystem::path&)> load_labeler;
  // PP-OCR or the fallback engine's model files.
  std::function<bool(const std::filesystem::path&)> ocr_present;
  // Notices of the loading (such as a fallback) are appended to the list.
  std::function<Result<std::unique_ptr<OcrEngine>>(const std::filesystem::path&, std::vector<std::string>&)>
      load_ocr;
};

StageLoaders default_stage_loaders();

// Never fails: what cannot be loaded is left out with a warning.
Pipeline build_pipeline(PipelineOptions options);
Pipeline build_pipeline(PipelineOptions options, const StageLoaders& loaders);

}  // namespace fenx
