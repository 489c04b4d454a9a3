#include "stage_b/ocr/ocr_engine.h"

#include <cstdio>
#include <exception>
#include <new>
#include <variant>

#include "extraction/tidy_text.h"
#include "models/registry.h"
#include "platform/memory.h"

namespace fenx {

namespace {

constexpr size_t kMinAlphanumeric = 3;
// More than PP-OCR's whole process uses on a large screenshot.
constexpr size_t kOcrHeapReservation = size_t{256} << 20;

// The engine that was loaded, behind the pipeline's OCR interface.
class LoadedOcrEngine : public OcrEngine {
 public:
  explicit LoadedOcrEngine(PpOcrEngine engine) : model_id_(engine.model_id), engine_(std::move(engine)) {}
  explicit LoadedOcrEngine(OcrsEngine engine) : model_id_(engine.model_id()), engine_(std::move(engine)) {}

  const std::string& model_id() const override { return model_id_; }

  Result<OcrResult> run_ocr(const DecodedImage& image) override {
    // Whatever goes wrong inside an engine is this image's error, never the
    // end of the process.
    try {
      return read_image(image);
    } catch (const std::bad_alloc&) {
      return make_error("out of memory");
    } catch (const std::exception& e) {
      return make_error(e.what());
    }
  }

 private:
  Result<OcrResult> read_image(const DecodedImage& image) {
    auto read = std::visit(
        [&](auto& engine) -> Result<OcrResult> {
          if constexpr (std::is_same_v<std::decay_t<decltype(engine)>, PpOcrEngine>)
            return recognize_image(engine, image);
          else
            return run_ocrs(engine, image);
        },
        engine_);
    if (!read.ok()) return read;
    return keep_enough_text(std::move(*read));
  }

  std::string model_id_;
  std::variant<PpOcrEngine, OcrsEngine> engine_;
};

}  // namespace

OcrEngineLoaders default_ocr_engine_loaders() {
  return {[](const std::filesystem::path& dir) { return ppocr_present(dir); },
          [](const std::filesystem::path& dir) { return load_ppocr(dir); },
          [](const std::filesystem::path& dir) { return load_ocrs(dir); }};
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
    if (ppocr.ok()) return std::unique_ptr<OcrEngine>(std::make_unique<LoadedOcrEngine>(std::move(*ppocr)));
    const std::string notice = "PP-OCRv6 load failed, falling back to ocrs: " + ppocr.error() + "\n";
    std::fwrite(notice.data(), 1, notice.size(), stderr);
    std::fflush(stderr);
  }
  auto fallback = loaders.load_ocrs(models_folder);
  if (!fallback.ok()) return std::move(fallback).take_error();
  return std::unique_ptr<OcrEngine>(std::make_unique<LoadedOcrEngine>(std::move(*fallback)));
}

OcrResult keep_enough_text(OcrResult result) {
  if (count_alnum(result.text, kMinAlphanumeric) < kMinAlphanumeric) return OcrResult{};
  return result;
}

}  // namespace fenx
