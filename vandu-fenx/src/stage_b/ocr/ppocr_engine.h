#pragma once
// The preferred OCR engine: a PP-OCR text detector and line recogniser run
// through ONNX Runtime, with their pre- and post-processing.
#include <filesystem>
#include <string>
#include <vector>

#include "models/inference_session.h"
#include "record/learned_stages.h"
#include "util/result.h"

namespace fenx {

struct PpOcrEngine {
  InferenceSession detector;
  InferenceSession recogniser;
  std::vector<std::string> keys;  // keys[i] is the text of recogniser class i
  std::string model_id;
};

// The runtime outcome first (its text is the error), then both sessions and
// the keys file ("load {path}: {reason}").
Result<PpOcrEngine> load_ppocr(const std::filesystem::path& models_folder);

// A session as build_session makes it, with the OCR thread count of the
// process's speed (speed.h) as its intra-op threads.
Result<InferenceSession> build_ppocr_session(const std::filesystem::path& model_path);

// The lines read in one image, in reading order; nothing is kept between calls.
Result<OcrResult> recognize_image(PpOcrEngine& engine, const DecodedImage& image);

}  // namespace fenx
