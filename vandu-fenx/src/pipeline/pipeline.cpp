/*
 * Builds a Pipeline from options and a set of loaders, turning each missing or failing stage into
 * a warning instead of an error. The taxonomy is loaded first because the text and image loaders
 * take it. Then come the ONNX-backed stages, OCR and the user rules, and the options are moved in
 * last.
 */
#include "pipeline/pipeline.h"

#include <utility>

namespace fenx {

namespace {

template <class Stage, class Load>
void load_stage(std::unique_ptr<Stage>& slot, const char* what, Load&& load,
                std::vector<std::string>& warnings) {
  // On failure the slot stays null and the warning reads, for example, "text model unavailable: "
  // followed by the loader's error.
  auto loaded = load();
  if (loaded.ok())
    slot = std::move(loaded.value());
  else
    warnings.push_back(std::string(what) + " unavailable: " + loaded.error());
}

}  // namespace

Pipeline build_pipeline(PipelineOptions options) {
  return build_pipeline(std::move(options), default_stage_loaders());
}

Pipeline build_pipeline(PipelineOptions options, const StageLoaders& loaders) {
  Pipeline p;
  const auto& dir = options.models_dir;
  p.taxonomy = load_taxonomy(dir, p.taxonomy_warnings);

  if (options.ml) {
    // A runtime failure skips the text, image and labeler loaders, leaving those slots null.
    auto runtime_error = loaders.onnxruntime_error(dir);
    if (runtime_error) {
      p.warnings.push_back("onnxruntime unavailable: " + *runtime_error);
    } else {
      if (loaders.text_model_present(dir))
        load_stage(
            p.text_model, "text model", [&] { return loaders.load_text_head(dir, p.taxonomy); }, p.warnings);
      else
        p.warnings.push_back("text model not downloaded (run `fenx models download`)");

      if (loaders.image_model_present(dir))
        load_stage(
            p.image_model, "image model", [&] { return loaders.load_image_stage(dir, p.taxonomy); },
            p.warnings);
      else
        p.warnings.push_back("image model not downloaded (run `fenx models download`)");

      // The labeler is loaded only when labeling is on at build time; turning options.label on
      // later finds no labeler to ask.
      if (options.label) {
        if (loaders.labeler_present(dir))
          load_stage(
              p.labeler, "labeler", [&] { return loaders.load_labeler(dir); }, p.warnings);
        else
          p.warnings.push_back("labeler not downloaded (run `fenx models download --label`)");
      }
    }
    // The fallback OCR engine needs no ONNX Runtime, so OCR is tried even
    // after a runtime failure.
    if (options.ocr) {
      // OCR still depends on options.ml, since this block sits inside that branch.
      if (loaders.ocr_present(dir))
        load_stage(
            p.ocr, "ocr", [&] { return loaders.load_ocr(dir, p.warnings); }, p.warnings);
      else
        p.warnings.push_back("ocr models not downloaded (run `fenx models download`)");
    }
  }

  auto rules = load_user_rules(dir, p.taxonomy);
  p.user_rules = std::move(rules.rules);
  for (auto& w : rules.warnings) p.warnings.push_back(std::move(w));
  // Moved only here, because dir refers into options.models_dir: moving any earlier would leave
  // later loaders reading a moved-from path.
  p.options = std::move(options);
  return p;
}

}  // namespace fenx
