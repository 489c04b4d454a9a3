// The real way each learned stage is found and loaded: presence from the
// model registry, the runtime outcome from the ONNX Runtime binding.
#include "models/onnx_runtime.h"
#include "models/registry.h"
#include "pipeline/pipeline.h"
#include "stage_b/image/image_scoring.h"
#include "stage_b/image/image_stage.h"
#include "stage_b/labeler/labeler.h"
#include "stage_b/ocr/ocr_engine.h"
#include "stage_b/text/text_head.h"

namespace fenx {

StageLoaders default_stage_loaders() {
  StageLoaders l;
  l.onnxruntime_error = [](const std::filesystem::path& dir) { return onnxruntime_error(dir); };
  l.text_model_present = [](const std::filesystem::path& dir) {
    return spec_present(dir, text_model_spec(dir));
  };
  l.load_text_head = [](const std::filesystem::path& dir,
                        const Taxonomy& taxonomy) -> Result<std::unique_ptr<TextHead>> {
    auto head = load_text_head(dir, taxonomy);
    if (!head) return std::move(head).take_error();
    return std::unique_ptr<TextHead>(std::move(head.value()));
  };
  l.image_model_present = [](const std::filesystem::path& dir) { return image_model_present(dir); };
  l.load_image_stage = [](const std::filesystem::path& dir,
                          const Taxonomy& taxonomy) -> Result<std::unique_ptr<ImageStage>> {
    auto loaded = load_image_stage(dir, taxonomy);
    if (!loaded) return std::move(loaded).take_error();
    return std::unique_ptr<ImageStage>(std::make_unique<ClipImageStage>(std::move(*loaded)));
  };
  l.labeler_present = [](const std::filesystem::path& dir) {
    return spec_present(dir, model_spec(kLabelerModel));
  };
  // The pipeline cannot know ahead whether an item is an image, so it always
  // loads the vision encoder.
  l.load_labeler = [](const std::filesystem::path& dir) -> Result<std::unique_ptr<Labeler>> {
    auto labeler = load_labeler(dir, true);
    if (!labeler.ok()) return std::move(labeler).take_error();
    return std::unique_ptr<Labeler>(std::move(labeler.value()));
  };
  l.ocr_present = [](const std::filesystem::path& dir) {
    return ppocr_present(dir) || spec_present(dir, model_spec(kFallbackOcrModel));
  };
  l.load_ocr = [](const std::filesystem::path& dir, std::vector<std::string>& warnings) {
    return load_ocr(dir, warnings);
  };
  return l;
}

}  // namespace fenx
