// The labeler's model is the loaded Qwen3.5 model; this adapter is the only
// place where the labeler reaches the model layer.
#include "stage_b/labeler/labeler.h"

namespace fenx {

namespace {

// This adapter owns a Qwen35 and forwards each LabelerModel call to the free function that takes
// that model. The labeler therefore sees only the LabelerModel interface.
class Qwen35LabelerModel final : public LabelerModel {
 public:
  explicit Qwen35LabelerModel(Qwen35 model) : model_(std::move(model)) {}

  const std::string& model_id() const override { return model_.model_id; }
  bool has_vision() const override { return model_.vision.has_value(); }
  Result<bool> splits_cleanly(std::string_view prefix, std::string_view sample) override {
    return fenx::splits_cleanly(model_, prefix, sample);
  }
  Result<PrimedPrefix> prime_prefix(const std::string& prefix) override {
    return fenx::prime_prefix(model_, prefix);
  }
  Result<VisionFeatures> encode_image(const DecodedImage& image, uint32_t pixel_budget) override {
    // Without a vision tower a null session is passed, and encode_image_qwen returns its "vision
    // tower not loaded" error.
    return encode_image_qwen(model_.vision ? &*model_.vision : nullptr, image, pixel_budget);
  }
  Result<Generation> generate(std::string_view prompt, uint64_t max_new_tokens, const PrimedPrefix* prefix,
                              const VisionFeatures* image) override {
    return fenx::generate(model_, prompt, max_new_tokens, prefix, image);
  }

 private:
  Qwen35 model_;
};

}  // namespace

Result<std::unique_ptr<QwenLabeler>> load_labeler(const std::filesystem::path& models_folder,
                                                  bool with_vision) {
  auto model = load_qwen35(models_folder, with_vision);
  // A load failure is passed on unchanged as the labeler's error.
  if (!model.ok()) return std::move(model).take_error();
  // The loaded model is moved into the adapter, which is handed to QwenLabeler through a
  // unique_ptr.
  return std::make_unique<QwenLabeler>(std::make_unique<Qwen35LabelerModel>(std::move(model.value())));
}

}  // namespace fenx
