#include "stage_b/ocr/ocr_engine.h"

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <variant>

#include "extraction/tidy_text.h"
#include "models/registry.h"
#include "platform/memory.h"

namespace fenx {

namespace {

constexpr size_t kMinAlphanumeric = 3;
// More than PP-OCR's whole process uses on a large screenshot.
constexpr size_t kOcrHeapReservation = size_t{256} << 20;

void report_ppocr_failure(const std::string& error) {
  const std::string notice = "PP-OCR load failed, falling back to Tesseract: " + error + "\n";
  std::fwrite(notice.data(), 1, notice.size(), stderr);
  std::fflush(stderr);
}

// The engine that was loaded, behind the pipeline's OCR interface.
//
// PP-OCR's recogniser may still be being built when loading returns
// (start_ppocr), so that the first image is read and searched for text in
// the meantime. Its outcome is taken the first time it matters: after the
// first image's reading, or when the engine is named. A failure then falls
// back to the other engine as a failure at load does, and the image is read
// again by it.
class LoadedOcrEngine : public OcrEngine {
 public:
  LoadedOcrEngine(PpOcrEngine engine, std::filesystem::path models_folder,
                  std::function<Result<TesseractEngine>(const std::filesystem::path&)> load_fallback)
      : model_id_(engine.model_id),
        engine_(std::move(engine)),
        models_folder_(std::move(models_folder)),
        load_fallback_(std::move(load_fallback)),
        settled_(false) {}
  explicit LoadedOcrEngine(TesseractEngine engine)
      : model_id_(engine.model_id()), engine_(std::move(engine)) {}

  const std::string& model_id() const override {
    settle();
    return model_id_;
  }

  Result<OcrResult> run_ocr(const DecodedImage& image) override {
    // Whatever goes wrong inside an engine is this image's error, never the
    // end of the process.
    try {
      auto read = read_image(image);
      if (settled_) return read;
      settle();
      if (unavailable_) return make_error(*unavailable_);
      return std::holds_alternative<TesseractEngine>(engine_) ? read_image(image) : std::move(read);
    } catch (const std::bad_alloc&) {
      return make_error("out of memory");
    } catch (const std::exception& e) {
      return make_error(e.what());
    }
  }

 private:
  Result<OcrResult> read_image(const DecodedImage& image) {
    if (unavailable_) return make_error(*unavailable_);
    auto read = std::visit(
        [&](auto& engine) -> Result<OcrResult> {
          if constexpr (std::is_same_v<std::decay_t<decltype(engine)>, PpOcrEngine>)
            return recognize_image(engine, image);
          else
            return run_tesseract(engine, image);
        },
        engine_);
    if (!read.ok()) return read;
    return keep_enough_text(std::move(*read));
  }

  // Waits for PP-OCR's recogniser, the first time only.
  void settle() const {
    if (settled_) return;
    settled_ = true;
    auto* ppocr = std::get_if<PpOcrEngine>(&engine_);
    if (!ppocr) return;
    auto& recogniser = ppocr->recogniser.get();
    if (recogniser.ok()) return;
    report_ppocr_failure(recogniser.error());
    auto fallback = load_fallback_(models_folder_);
    if (!fallback.ok()) {
      unavailable_ = fallback.error();
      return;
    }
    model_id_ = fallback->model_id();
    engine_ = std::move(*fallback);
  }

  // Changed only by settle, which finishes the loading behind a reading or
  // the engine's name.
  mutable std::string model_id_;
  mutable std::variant<PpOcrEngine, TesseractEngine> engine_;
  std::filesystem::path models_folder_;
  std::function<Result<TesseractEngine>(const std::filesystem::path&)> load_fallback_;
  mutable bool settled_ = true;
  mutable std::optional<std::string> unavailable_;
};

}  // namespace

OcrEngineLoaders default_ocr_engine_loaders() {
  return {[](const std::filesystem::path& dir) { return ppocr_present(dir); },
          [](const std::filesystem::path& dir) { return start_ppocr(dir); },
          [](const std::filesystem::path& dir) { return load_tesseract(dir); }};
}

Result<std::unique_ptr<OcrEngine>> load_ocr(const std::filesystem::path& models_folder) {
  return load_ocr(models_folder, default_ocr_engine_loaders());
}

Result<std::unique_ptr<OcrEngine>> load_ocr(const std::filesystem::path& models_folder,
                                            const OcrEngineLoaders& loaders) {
  // Loading either engine and reading an image touch a hundred megabytes
  // and more, once each per process; in small pages that is tens of
  // thousands of page faults, a good part of the time of one image.
  platform::reserve_large_page_heap(kOcrHeapReservation);
  if (loaders.ppocr_present(models_folder)) {
    auto ppocr = loaders.load_ppocr(models_folder);
    if (ppocr.ok())
      return std::unique_ptr<OcrEngine>(
          std::make_unique<LoadedOcrEngine>(std::move(*ppocr), models_folder, loaders.load_tesseract));
    report_ppocr_failure(ppocr.error());
  }
  auto fallback = loaders.load_tesseract(models_folder);
  if (!fallback.ok()) return std::move(fallback).take_error();
  return std::unique_ptr<OcrEngine>(std::make_unique<LoadedOcrEngine>(std::move(*fallback)));
}

OcrResult keep_enough_text(OcrResult result) {
  if (count_alnum(result.text, kMinAlphanumeric) < kMinAlphanumeric) return OcrResult{};
  return result;
}

}  // namespace fenx
