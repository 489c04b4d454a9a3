#pragma once
// The OCR front end: which engine reads images (PP-OCR when its files are
// present and it loads, else Tesseract), and the call the image road makes.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// The notice given when PP-OCR cannot be used and Tesseract reads instead.
std::string ppocr_fallback_notice(const std::string& error);

// PP-OCR first when its files are present; a failure to load it appends the
// fallback notice to `warnings` (the caller decides where it goes) and
// Tesseract is loaded instead. The error is Tesseract's. PP-OCR's recogniser
// may finish loading after this returns; its failure is met at the first
// reading or naming of the engine, handled the same way, and its notice is
// then given by the engine's take_warnings.
//
// When PP-OCR finds no text in an image that looks drawn on a screen or a
// page (or in which its detector found text it could not read), Tesseract,
// loaded the first time it is needed, reads the image too; it also reads
// PP-OCR's Latin lines of small text again, to restore the letters PP-OCR
// ran together there (recognize_image).
Result<std::unique_ptr<OcrEngine>> load_ocr(const std::filesystem::path& models_folder,
                                            std::vector<std::string>& warnings);
Result<std::unique_ptr<OcrEngine>> load_ocr(const std::filesystem::path& models_folder,
                                            const OcrEngineLoaders& loaders,
                                            std::vector<std::string>& warnings);

// An engine's result with fewer than 3 alphanumeric characters (of any
// script) becomes the empty result: such text is noise, not content.
OcrResult keep_enough_text(OcrResult result);

// Whether an image looks drawn rather than photographed: one colour covers
// at least a fifth of it, as a screen's or a page's background does.
bool looks_drawn(const DecodedImage& image);

}  // namespace fenx
