#include "stage_b/ocr/ocr_engine.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#include "extraction/tidy_text.h"
#include "image/alpha_flatten.h"
#include "models/registry.h"
#include "platform/memory.h"

namespace fenx {

namespace {

constexpr size_t kMinAlphanumeric = 3;
// More than PP-OCR's whole process uses on a large screenshot.
constexpr size_t kOcrHeapReservation = size_t{256} << 20;
// The share of sampled pixels the most common colour must cover for an
// image to count as drawn, and how many pixels are sampled at most.
constexpr double kDrawnBackgroundShare = 0.2;
constexpr uint64_t kDrawnSamples = 1 << 16;

using TesseractLoader = std::function<Result<TesseractEngine>(const std::filesystem::path&)>;

// The engine that was loaded, behind the pipeline's OCR interface.
//
// PP-OCR's recogniser may still be being built when loading returns
// (start_ppocr), so that the first image is read and searched for text in
// the meantime. Its outcome is taken the first time it matters: after the
// first image's reading, or when the engine is named. A failure then falls
// back to Tesseract as a failure at load does, and the image is read again
// by it.
class LoadedOcrEngine : public OcrEngine {
 public:
  LoadedOcrEngine(PpOcrEngine engine, std::filesystem::path models_folder, TesseractLoader load_tesseract)
      : model_id_(engine.model_id),
        ppocr_(std::move(engine)),
        models_folder_(std::move(models_folder)),
        load_tesseract_(std::move(load_tesseract)),
        settled_(false) {}
  explicit LoadedOcrEngine(TesseractEngine engine) : model_id_(engine.model_id()) {
    tesseract_.emplace(std::move(engine));
  }

  const std::string& model_id() const override {
    settle();
    return model_id_;
  }

  std::vector<std::string> take_warnings() override { return std::exchange(warnings_, {}); }

  Result<OcrResult> run_ocr(const DecodedImage& image) override {
    // Whatever goes wrong inside an engine is this image's error, never the
    // end of the process.
    try {
      // Both engines see colour only: transparency is flattened once here.
      DecodedImage flattened;
      if (image.layout != PixelLayout::rgb8) flattened = flatten_alpha(image);
      const DecodedImage& rgb = image.layout == PixelLayout::rgb8 ? image : flattened;
      if (settled_ && !ppocr_) return read_with_tesseract(rgb);
      size_t regions = 0;
      auto read = read_with_ppocr(rgb, regions);
      settle();
      if (!ppocr_) return read_with_tesseract(rgb);
      if (!read.ok() || !read->text.empty()) return read;
      if (regions == 0 && !looks_drawn(rgb)) return read;
      // PP-OCR found nothing where there should be text: a second reader
      // costs less than text lost.
      auto second = read_with_tesseract(rgb);
      if (!second.ok()) return read;
      return second;
    } catch (const std::bad_alloc&) {
      return make_error("out of memory");
    } catch (const std::exception& e) {
      return make_error(e.what());
    }
  }

 private:
  Result<OcrResult> read_with_ppocr(const DecodedImage& rgb, size_t& regions) {
    // Tesseract reads PP-OCR's lines of small text a second time, to mend
    // the letters the recogniser runs together there.
    LineReader second_reader;
    // Without Tesseract every word counts as known, so nothing is read again.
    second_reader.knows = [this](const std::string& word) {
      return !tesseract_loaded() || tesseract_->knows_word(word);
    };
    second_reader.read = [this](const DecodedImage& line) -> std::optional<std::string> {
      if (!tesseract_loaded()) return std::nullopt;
      auto read = run_tesseract(*tesseract_, line, TesseractLayout::line);
      if (!read.ok()) return std::nullopt;
      return std::move(read->text);
    };
    auto read = recognize_image(*ppocr_, rgb, &regions, second_reader);
    if (!read.ok()) return read;
    return keep_enough_text(std::move(*read));
  }

  // Loads Tesseract the first time it is needed; false when it cannot be.
  bool tesseract_loaded() {
    if (tesseract_) return true;
    if (tesseract_error_) return false;
    auto loaded = load_tesseract_(models_folder_);
    if (!loaded.ok()) {
      tesseract_error_ = loaded.error();
      return false;
    }
    tesseract_.emplace(std::move(*loaded));
    return true;
  }

  Result<OcrResult> read_with_tesseract(const DecodedImage& rgb) {
    if (!tesseract_loaded()) return make_error(*tesseract_error_);
    auto read = run_tesseract(*tesseract_, rgb);
    if (!read.ok()) return read;
    return keep_enough_text(std::move(*read));
  }

  // Waits for PP-OCR's recogniser, the first time only.
  void settle() const {
    if (settled_) return;
    settled_ = true;
    if (!ppocr_) return;
    auto& recogniser = ppocr_->recogniser.get();
    if (recogniser.ok()) return;
    warnings_.push_back(ppocr_fallback_notice(recogniser.error()));
    ppocr_.reset();
    auto fallback = load_tesseract_(models_folder_);
    if (!fallback.ok()) {
      tesseract_error_ = fallback.error();
      return;
    }
    model_id_ = fallback->model_id();
    tesseract_.emplace(std::move(*fallback));
  }

  // Changed only by settle, which finishes the loading behind a reading or
  // the engine's name.
  mutable std::string model_id_;
  mutable std::optional<PpOcrEngine> ppocr_;
  mutable std::optional<TesseractEngine> tesseract_;
  std::filesystem::path models_folder_;
  TesseractLoader load_tesseract_;
  mutable bool settled_ = true;
  mutable std::optional<std::string> tesseract_error_;
  mutable std::vector<std::string> warnings_;
};

}  // namespace

std::string ppocr_fallback_notice(const std::string& error) {
  return "PP-OCR load failed, falling back to Tesseract: " + error;
}

OcrEngineLoaders default_ocr_engine_loaders() {
  return {[](const std::filesystem::path& dir) { return ppocr_present(dir); },
          [](const std::filesystem::path& dir) { return start_ppocr(dir); },
          [](const std::filesystem::path& dir) { return load_tesseract(dir); }};
}

Result<std::unique_ptr<OcrEngine>> load_ocr(const std::filesystem::path& models_folder,
                                            std::vector<std::string>& warnings) {
  return load_ocr(models_folder, default_ocr_engine_loaders(), warnings);
}

Result<std::unique_ptr<OcrEngine>> load_ocr(const std::filesystem::path& models_folder,
                                            const OcrEngineLoaders& loaders,
                                            std::vector<std::string>& warnings) {
  // Loading either engine and reading an image touch a hundred megabytes
  // and more, once each per process; in small pages that is tens of
  // thousands of page faults, a good part of the time of one image.
  platform::reserve_large_page_heap(kOcrHeapReservation);
  if (loaders.ppocr_present(models_folder)) {
    auto ppocr = loaders.load_ppocr(models_folder);
    if (ppocr.ok())
      return std::unique_ptr<OcrEngine>(
          std::make_unique<LoadedOcrEngine>(std::move(*ppocr), models_folder, loaders.load_tesseract));
    warnings.push_back(ppocr_fallback_notice(ppocr.error()));
  }
  auto fallback = loaders.load_tesseract(models_folder);
  if (!fallback.ok()) return std::move(fallback).take_error();
  return std::unique_ptr<OcrEngine>(std::make_unique<LoadedOcrEngine>(std::move(*fallback)));
}

OcrResult keep_enough_text(OcrResult result) {
  if (count_alnum(result.text, kMinAlphanumeric) < kMinAlphanumeric) return OcrResult{};
  return result;
}

bool looks_drawn(const DecodedImage& image) {
  if (image.layout != PixelLayout::rgb8 || image.width == 0 || image.height == 0) return false;
  const uint64_t pixels = static_cast<uint64_t>(image.width) * image.height;
  const uint64_t stride = std::max<uint64_t>(pixels / kDrawnSamples, 1);
  std::unordered_map<uint32_t, uint32_t> counts;
  uint32_t best = 0, sampled = 0;
  for (uint64_t i = 0; i < pixels; i += stride) {
    const uint8_t* p = image.pixels.data() + i * 3;
    const uint32_t colour = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    best = std::max(best, ++counts[colour]);
    ++sampled;
  }
  return static_cast<double>(best) >= kDrawnBackgroundShare * static_cast<double>(sampled);
}

}  // namespace fenx
