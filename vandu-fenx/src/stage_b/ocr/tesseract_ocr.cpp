/*
 * Loads the Tesseract module library once per process, binds its C entry points and wraps each
 * opened engine in a move-only owner that closes it when destroyed. load_tesseract reads the model
 * bytes, then gets the module, then opens an engine. run_tesseract turns the image into RGB,
 * passes it to the module's read, and copies the lines and box sizes out of the page before that
 * page is freed. assemble_tesseract_result turns those into joined text, a word count and the
 * share of the image that word boxes cover. Every engine points at the one static module table,
 * which lives as long as the process.
 */
#include "stage_b/ocr/tesseract_ocr.h"

#include <algorithm>
#include <mutex>

#include "image/alpha_flatten.h"
#include "image/decoded_image.h"
#include "image/pixel_layout.h"
#include "models/registry.h"
#include "platform/dynamic_library.h"
#include "platform/files.h"
#include "platform/process.h"
#include "stage_b/ocr/tesseract_module.h"
#include "util/unicode_space.h"

namespace fenx {

// The module's entry points, bound once per process.
struct TesseractModule {
  FenxOcrOpen open = nullptr;
  FenxOcrRead read = nullptr;
  FenxOcrPageFree page_free = nullptr;
  FenxOcrKnownWord known_word = nullptr;
  FenxOcrClose close = nullptr;
  FenxOcrFreeText free_text = nullptr;
};

namespace {

// Installed beside the executable; only OCR runs load it. The OpenMP runtime
// that Tesseract computes with starts when the module is loaded and takes its
// thread limit and wait policy from what start-up put in the environment
// (prepare_openmp_environment), so its workers follow the OCR thread count.
constexpr const char* kTesseractModuleFile = "libfenx-ocr.so";
constexpr const char* kModelFile = "eng.traineddata";
constexpr const char* kModelLanguage = "eng";

// call_once makes only the first call open the library and look up its symbols; every later call,
// from any thread, reuses that outcome, and a failure is never retried.
Result<const TesseractModule*> tesseract_module() {
  static std::once_flag once;
  static TesseractModule module;
  static std::string failure;
  std::call_once(once, [] {
    auto lib =
        platform::DynamicLibrary::open(platform::executable_path().parent_path() / kTesseractModuleFile);
    if (!lib.ok()) {
      failure = lib.error();
      return;
    }
    module.open = reinterpret_cast<FenxOcrOpen>(lib->symbol("fenx_ocr_open"));
    module.read = reinterpret_cast<FenxOcrRead>(lib->symbol("fenx_ocr_read"));
    module.page_free = reinterpret_cast<FenxOcrPageFree>(lib->symbol("fenx_ocr_page_free"));
    module.known_word = reinterpret_cast<FenxOcrKnownWord>(lib->symbol("fenx_ocr_known_word"));
    module.close = reinterpret_cast<FenxOcrClose>(lib->symbol("fenx_ocr_close"));
    module.free_text = reinterpret_cast<FenxOcrFreeText>(lib->symbol("fenx_ocr_free_text"));
    // All six entry points must resolve; if any is missing, every call reports the same failure.
    if (!module.open || !module.read || !module.page_free || !module.known_word || !module.close ||
        !module.free_text)
      failure = std::string(kTesseractModuleFile) + " lacks the OCR entry points";
  });
  if (!failure.empty()) return make_error(failure);
  return &module;
}

// The prefix of each reading step's error, indexed by FenxOcrStep.
constexpr const char* kStepPrefix[] = {"", "ocr input: ", "ocr prepare: ", "ocr detect: ", "ocr recognize: "};

// Frees the module's page however the read ends.
class PageGuard {
 public:
  // run_tesseract builds the guard before calling read, so page_free runs on every return path;
  // the error message is built from page.error before the guard is destroyed.
  PageGuard(const TesseractModule& module, FenxOcrPage& page) : module_(module), page_(page) {}
  ~PageGuard() { module_.page_free(&page_); }
  PageGuard(const PageGuard&) = delete;
  PageGuard& operator=(const PageGuard&) = delete;

 private:
  const TesseractModule& module_;
  FenxOcrPage& page_;
};

}  // namespace

TesseractEngine::TesseractEngine(TesseractEngine&& other) noexcept
    : module_(other.module_), engine_(other.engine_), model_id_(std::move(other.model_id_)) {
  // Only the moved-to engine keeps the handle, so only one destructor closes it.
  other.engine_ = nullptr;
}

TesseractEngine& TesseractEngine::operator=(TesseractEngine&& other) noexcept {
  if (this != &other) {
    // Closes the engine this object held before taking the other's, so the old engine is not left
    // open.
    if (engine_) module_->close(engine_);
    module_ = other.module_;
    engine_ = other.engine_;
    model_id_ = std::move(other.model_id_);
    other.engine_ = nullptr;
  }
  return *this;
}

TesseractEngine::~TesseractEngine() {
  if (engine_) module_->close(engine_);
}

Result<TesseractEngine> load_tesseract(const std::filesystem::path& models_folder) {
  const std::filesystem::path model_path = models_folder / kModelFile;
  const std::string shown = display_path(model_path);
  auto model = read_file_bytes(model_path);
  if (!model.ok()) return make_error("load " + shown + ": " + model.error());

  auto module = tesseract_module();
  if (!module.ok()) return make_error("ocr engine: " + module.error());
  char* error = nullptr;
  void* engine = (*module)->open(model->data(), model->size(), kModelLanguage, &error);
  if (!engine) {
    // The engine may fail without a message, so a fixed reason stands in for it.
    std::string reason = error ? error : "the engine could not start";
    (*module)->free_text(error);
    return make_error("load " + shown + ": " + reason);
  }
  return TesseractEngine(*module, engine, model_spec(kFallbackOcrModel).id);
}

Result<OcrResult> run_tesseract(TesseractEngine& engine, const DecodedImage& image, TesseractLayout layout) {
  DecodedImage converted;
  // Transparent text is laid over a background it shows against.
  if (image.layout != PixelLayout::rgb8) converted = flatten_alpha(image);
  const DecodedImage& rgb = image.layout == PixelLayout::rgb8 ? image : converted;
  const TesseractModule& module = *engine.module_;
  FenxOcrPage page{};
  PageGuard guard(module, page);
  const int step = module.read(engine.engine_, rgb.pixels.data(), rgb.width, rgb.height,
                               layout == TesseractLayout::line ? kFenxOcrLine : kFenxOcrPage, &page);
  if (step != kFenxOcrOk) {
    // Maps any step code outside the table into it, so indexing kStepPrefix stays in bounds: a
    // code of 9 reads as "ocr recognize: " and a negative code as "ocr input: ".
    const int index = std::clamp(step, static_cast<int>(kFenxOcrInput), static_cast<int>(kFenxOcrRecognize));
    return make_error(std::string(kStepPrefix[index]) + (page.error ? page.error : "the engine failed"));
  }
  // Lines and box sizes are copied into owned containers because the guard frees the page's memory
  // when this function returns.
  std::vector<std::string> lines(page.lines, page.lines + page.line_count);
  std::vector<WordBoxSize> boxes;
  boxes.reserve(page.box_count);
  for (size_t i = 0; i < page.box_count; ++i)
    boxes.push_back({page.box_sizes[2 * i], page.box_sizes[2 * i + 1]});
  return assemble_tesseract_result(lines, boxes, rgb.width, rgb.height);
}

bool TesseractEngine::knows_word(const std::string& word) const {
  return module_->known_word(engine_, word.c_str()) != 0;
}

OcrResult assemble_tesseract_result(const std::vector<std::string>& lines,
                                    const std::vector<WordBoxSize>& boxes, uint32_t image_width,
                                    uint32_t image_height) {
  OcrResult result;
  for (const std::string& raw : lines) {
    // The engine ends every line with a line break of its own.
    std::string_view line = raw;
    // Only one trailing line break is removed; lines that is_blank rejects are skipped, and the
    // rest are joined with a single "\n".
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (is_blank(line)) continue;
    if (!result.text.empty()) result.text.push_back('\n');
    result.text.append(line);
  }
  uint64_t covered = 0;
  for (const WordBoxSize& box : boxes) covered += static_cast<uint64_t>(box.width) * box.height;
  // The minimum of 1 prevents a division by zero on an empty image. Overlapping boxes can add up
  // to more than the area, so the share is clamped: in a 100x50 image, boxes of 40x10 and 20x10
  // give 600/5000 = 0.12.
  const uint64_t area = std::max<uint64_t>(static_cast<uint64_t>(image_width) * image_height, 1);
  result.word_count = static_cast<uint32_t>(boxes.size());
  result.coverage =
      static_cast<float>(std::clamp(static_cast<double>(covered) / static_cast<double>(area), 0.0, 1.0));
  return result;
}

}  // namespace fenx
