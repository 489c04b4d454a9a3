#pragma once
// The OCR front end: which engine reads images (PP-OCR when its files are
// present and it loads, else Tesseract), and the call the image road makes.
#include <filesystem>
#include <functional>
#include <memory>

#include "record/learned_stages.h"
#include "stage_b/ocr/ppocr_engine.h"
#include "stage_b/ocr/tesseract_ocr.h"
#include "util/result.h"

namespace fenx {

// How each engine is found and built; tests substitute their own.
struct OcrEngineLoaders {
  std::function<bool(const std::filesystem::path&)> ppocr_present;
  std::function<Result<PpOcrEngine>(const std::filesystem::path&)> load_ppocr;
  std::function<Result<TesseractEngine>(const std::filesystem::path&)> load_tesseract;
};

OcrEngineLoaders default_ocr_engine_loaders();

// PP-OCR first when its files are present; a failure to load it is reported
// on standard error ("PP-OCR load failed, falling back to Tesseract: {}") and the
// fallback engine is loaded instead. The error is the fallback's. PP-OCR's
// recogniser may finish loading after this returns; its failure is met at
// the first reading or naming of the engine and handled the same way.
Result<std::unique_ptr<OcrEngine>> load_ocr(const std::filesystem::path& models_folder);
Result<std::unique_ptr<OcrEngine>> load_ocr(const std::filesystem::path& models_folder,
                                            const OcrEngineLoaders& loaders);

// An engine's result with fewer than 3 alphanumeric characters (of any
// script) becomes the empty result: such text is noise, not content.
OcrResult keep_enough_text(OcrResult result);

}  // namespace fenx
