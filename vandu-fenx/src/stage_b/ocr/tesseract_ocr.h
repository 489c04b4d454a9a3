#pragma once
// The fallback OCR engine: Tesseract with its English model
// ("eng.traineddata" in the models folder). It needs no ONNX Runtime, so OCR
// works wherever the model file is present.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "record/learned_stages.h"
#include "util/result.h"

namespace fenx {

struct TesseractModule;

// What an image given to the engine holds: a page, laid out by the engine
// itself, or one line of text cut out of a page.
enum class TesseractLayout { page, line };

// A started engine, owned by the OCR front end for the whole command.
class TesseractEngine {
 public:
  TesseractEngine(TesseractEngine&& other) noexcept;
  TesseractEngine& operator=(TesseractEngine&& other) noexcept;
  TesseractEngine(const TesseractEngine&) = delete;
  TesseractEngine& operator=(const TesseractEngine&) = delete;
  ~TesseractEngine();

  const std::string& model_id() const { return model_id_; }

  // Whether the model's word lists hold the word, as written: a capital is
  // not folded.
  bool knows_word(const std::string& word) const;

 private:
  friend Result<TesseractEngine> load_tesseract(const std::filesystem::path&);
  friend Result<OcrResult> run_tesseract(TesseractEngine&, const DecodedImage&, TesseractLayout);
  TesseractEngine(const TesseractModule* module, void* engine, std::string model_id)
      : module_(module), engine_(engine), model_id_(std::move(model_id)) {}

  const TesseractModule* module_ = nullptr;
  void* engine_ = nullptr;
  std::string model_id_;
};

// Reads the model file ("load {path}: {reason}") and starts the engine with
// the library's defaults ("ocr engine: {reason}" when the engine library
// cannot be loaded).
Result<TesseractEngine> load_tesseract(const std::filesystem::path& models_folder);

// Text, word-box count and coverage of one image, before the front end's
// too-little-text rule. Errors name the failed step: "ocr input: …",
// "ocr prepare: …", "ocr detect: …", "ocr recognize: …".
Result<OcrResult> run_tesseract(TesseractEngine& engine, const DecodedImage& image,
                                TesseractLayout layout = TesseractLayout::page);

struct WordBoxSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The result from what the engine returned: blank lines dropped (kept lines
// as they are, less the line break the engine ends each line with), joined
// with "\n"; every detected word box counts as a word and adds its area.
OcrResult assemble_tesseract_result(const std::vector<std::string>& lines,
                                    const std::vector<WordBoxSize>& boxes, uint32_t image_width,
                                    uint32_t image_height);

}  // namespace fenx
