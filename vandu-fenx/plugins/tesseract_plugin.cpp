// The fallback OCR engine, Tesseract, built as a module of its own that fenx
// loads when OCR is first needed: Tesseract and its dozens of dependencies
// then cost nothing at start-up for the runs that never read an image.
//
// The module never writes to the standard streams and reads no file: the
// model comes in as bytes, and the library's message output goes nowhere.
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/pageiterator.h>
#include <tesseract/resultiterator.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "stage_b/ocr/tesseract_module.h"

// The OpenMP runtime Tesseract computes with (the module links the same
// one). Declared here rather than through omp.h, which belongs to one
// compiler's runtime.
extern "C" int omp_get_max_active_levels(void);
extern "C" void omp_set_max_active_levels(int levels);

namespace {

// Tesseract keeps image sizes in 16-bit signed fields.
constexpr uint32_t kMaxSide = 32767;
constexpr int kRgbBytes = 3;

char* copy_text(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return out;
}

int fail(FenxOcrPage* page, int step, const std::string& message) {
  page->error = copy_text(message);
  return step;
}

// Library-wide settings, applied before each engine starts: the library's
// progress and warning lines ("Estimating resolution…") would otherwise land
// on standard error, which belongs to the program.
std::vector<std::string> quiet_names() { return {"debug_file"}; }
std::vector<std::string> quiet_values() { return {"/dev/null"}; }

// The library falls back to reading model files from a folder when the
// bytes it was given do not load; every such read is refused.
bool refuse_file(const char*, std::vector<char>*) { return false; }

struct Engine {
  tesseract::TessBaseAPI api;
};

// How each layout is read. A page gets the library's own page layout
// analysis, as its command-line program uses it: columns are found and read
// whole (the API's default takes the page as a single block and reads across
// columns line by line). A line cut out by another detector is one line:
// looking for columns and blocks in it is work for nothing.
//
// A line is read by the calling thread alone. Tesseract's recogniser opens
// a parallel region for each step of its model, a few hundred for a line,
// and the work in each is a few microseconds: waking and joining the
// workers costs more than it saves, and on a busy machine a worker that has
// lost its core leaves the others spinning at every join.
struct LayoutReading {
  tesseract::PageSegMode mode;
  bool parallel;
};
constexpr LayoutReading kLayoutReadings[] = {
    {tesseract::PSM_AUTO, true},         // kFenxOcrPage
    {tesseract::PSM_SINGLE_LINE, false}  // kFenxOcrLine
};

// Parallel regions off for as long as it lives, when asked.
class SerialRegions {
 public:
  explicit SerialRegions(bool serial) : levels_(serial ? omp_get_max_active_levels() : -1) {
    if (serial) omp_set_max_active_levels(0);
  }
  ~SerialRegions() {
    if (levels_ >= 0) omp_set_max_active_levels(levels_);
  }
  SerialRegions(const SerialRegions&) = delete;
  SerialRegions& operator=(const SerialRegions&) = delete;

 private:
  int levels_;
};

void collect_word_boxes(tesseract::PageIterator& layout, std::vector<uint32_t>& sizes) {
  do {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!layout.BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
    sizes.push_back(static_cast<uint32_t>(right > left ? right - left : 0));
    sizes.push_back(static_cast<uint32_t>(bottom > top ? bottom - top : 0));
  } while (layout.Next(tesseract::RIL_WORD));
}

void collect_lines(tesseract::ResultIterator& result, std::vector<std::string>& lines) {
  do {
    std::unique_ptr<char[]> text(result.GetUTF8Text(tesseract::RIL_TEXTLINE));
    if (!text) continue;
    lines.emplace_back(text.get());
  } while (result.Next(tesseract::RIL_TEXTLINE));
}

// `step` follows the work, so that an exception is reported against the
// step that raised it.
int read_page(Engine& engine, const uint8_t* rgb, uint32_t width, uint32_t height, int layout,
              FenxOcrPage* page, int& step) {
  step = kFenxOcrInput;
  if (layout != kFenxOcrPage && layout != kFenxOcrLine)
    return fail(page, kFenxOcrInput, "unknown layout " + std::to_string(layout));
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
    return fail(page, kFenxOcrInput,
                "an image of " + std::to_string(width) + "x" + std::to_string(height) +
                    " pixels is outside the engine's range (1 to " + std::to_string(kMaxSide) + " a side)");
  tesseract::TessBaseAPI& api = engine.api;
  const LayoutReading& reading = kLayoutReadings[layout];
  const SerialRegions serial(!reading.parallel);
  api.SetPageSegMode(reading.mode);
  api.SetImage(rgb, static_cast<int>(width), static_cast<int>(height), kRgbBytes,
               kRgbBytes * static_cast<int>(width));

  step = kFenxOcrPrepare;
  // Thresholding is the engine's own preparation; its result is kept inside
  // the engine for the steps that follow.
  Pix* binary = api.GetThresholdedImage();
  if (!binary) return fail(page, kFenxOcrPrepare, "the image could not be thresholded");
  pixDestroy(&binary);

  step = kFenxOcrDetect;
  // Layout analysis finds the text lines and the word boxes in them; the
  // recognition below works on the same layout. A page without any text
  // has no layout at all.
  std::vector<uint32_t> sizes;
  {
    std::unique_ptr<tesseract::PageIterator> analysed(api.AnalyseLayout());
    if (analysed && !analysed->Empty(tesseract::RIL_WORD)) collect_word_boxes(*analysed, sizes);
  }

  step = kFenxOcrRecognize;
  if (api.Recognize(nullptr) != 0) return fail(page, kFenxOcrRecognize, "recognition failed");
  std::vector<std::string> lines;
  {
    std::unique_ptr<tesseract::ResultIterator> result(api.GetIterator());
    if (result && !result->Empty(tesseract::RIL_TEXTLINE)) collect_lines(*result, lines);
  }

  page->box_count = sizes.size() / 2;
  if (!sizes.empty()) {
    page->box_sizes = static_cast<uint32_t*>(std::malloc(sizes.size() * sizeof(uint32_t)));
    if (!page->box_sizes) return fail(page, kFenxOcrRecognize, "out of memory");
    std::memcpy(page->box_sizes, sizes.data(), sizes.size() * sizeof(uint32_t));
  }
  if (!lines.empty()) {
    page->lines = static_cast<char**>(std::calloc(lines.size(), sizeof(char*)));
    if (!page->lines) return fail(page, kFenxOcrRecognize, "out of memory");
    page->line_count = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
      page->lines[i] = copy_text(lines[i]);
      if (!page->lines[i]) return fail(page, kFenxOcrRecognize, "out of memory");
    }
  }
  api.Clear();
  return kFenxOcrOk;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* fenx_ocr_open(const char* model, size_t model_size,
                                                           const char* language, char** error) {
  *error = nullptr;
  try {
    // Leptonica reports problems on standard error unless told otherwise.
    setMsgSeverity(L_SEVERITY_NONE);
    if (model_size == 0 || model_size > static_cast<size_t>(INT32_MAX)) {
      *error = copy_text("the model is empty or too large");
      return nullptr;
    }
    auto engine = std::make_unique<Engine>();
    const std::vector<std::string> names = quiet_names();
    const std::vector<std::string> values = quiet_values();
    // Quiet before the model loads too: a model that fails to load is
    // reported by the library as it happens.
    for (size_t i = 0; i < names.size(); ++i) engine->api.SetVariable(names[i].c_str(), values[i].c_str());
    // The model comes from memory, so the library needs no data folder and
    // never consults TESSDATA_PREFIX.
    if (engine->api.Init(model, static_cast<int>(model_size), language, tesseract::OEM_DEFAULT, nullptr, 0,
                         &names, &values, false, refuse_file) != 0) {
      *error = copy_text("not a usable Tesseract model for language " + std::string(language));
      return nullptr;
    }
    return engine.release();
  } catch (const std::exception& e) {
    *error = copy_text(e.what());
  } catch (...) {
    *error = copy_text("the engine could not start");
  }
  return nullptr;
}

__attribute__((visibility("default"))) int fenx_ocr_read(void* engine, const uint8_t* rgb, uint32_t width,
                                                         uint32_t height, int layout, FenxOcrPage* page) {
  *page = FenxOcrPage{};
  int step = kFenxOcrInput;
  try {
    return read_page(*static_cast<Engine*>(engine), rgb, width, height, layout, page, step);
  } catch (const std::exception& e) {
    return fail(page, step, e.what());
  } catch (...) {
    return fail(page, step, "the engine failed");
  }
}

__attribute__((visibility("default"))) int fenx_ocr_known_word(void* engine, const char* word) {
  try {
    return static_cast<Engine*>(engine)->api.IsValidWord(word) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

__attribute__((visibility("default"))) void fenx_ocr_page_free(FenxOcrPage* page) {
  for (size_t i = 0; i < page->line_count; ++i) std::free(page->lines[i]);
  std::free(page->lines);
  std::free(page->box_sizes);
  std::free(page->error);
  *page = FenxOcrPage{};
}

__attribute__((visibility("default"))) void fenx_ocr_close(void* engine) {
  delete static_cast<Engine*>(engine);
}

__attribute__((visibility("default"))) void fenx_ocr_free_text(char* text) { std::free(text); }
}
