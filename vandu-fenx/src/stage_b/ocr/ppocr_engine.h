#pragma once
// The preferred OCR engine: a PP-OCR text detector and line recogniser run
// through ONNX Runtime, with their pre- and post-processing.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/inference_session.h"
#include "models/session_build.h"
#include "record/learned_stages.h"
#include "stage_b/ocr/collapsed_words.h"
#include "stage_b/ocr/worker_pool.h"
#include "util/result.h"

namespace fenx {

struct PpOcrEngine {
  InferenceSession detector;
  // Possibly still being built (start_ppocr); the first line read waits.
  SessionBuild recogniser;
  std::vector<std::string> keys;  // keys[i] is the text of recogniser class i
  std::string model_id;
  // As many threads as the process gives OCR: the detector's tiles and the
  // recogniser's lines are read side by side on them, each on one thread.
  std::unique_ptr<WorkerPool> workers;
};

// The runtime outcome first (its text is the error), then both sessions and
// the keys file ("load {path}: {reason}").
Result<PpOcrEngine> load_ppocr(const std::filesystem::path& models_folder);

// As load_ppocr, except that with two or more OCR threads the recogniser,
// the larger model, goes on being built on a thread of its own after this
// returns, while the caller reads its first image and the detector searches
// it. Its failure is then met when `engine.recogniser.get()` is asked.
Result<PpOcrEngine> start_ppocr(const std::filesystem::path& models_folder);

// A session as build_session makes it, with one intra-op thread: the OCR
// thread count of the process's speed (speed.h) goes to the engine's own
// workers, which run whole tiles and lines side by side.
Result<InferenceSession> build_ppocr_session(const std::filesystem::path& model_path);

// A second reader of lines of small Latin text, which knows a language's
// words: its dictionary, and its reading of one line image (8-bit RGB, in
// source pixels), nothing when it cannot read it.
struct LineReader {
  KnownWord knows;
  std::function<std::optional<std::string>(const DecodedImage& line)> read;

  explicit operator bool() const { return knows && read; }
};

// The lines read in one image, in reading order; nothing is kept between
// calls. `regions`, when given, is set to the number of text regions the
// detector found, read or not. `second_reader`, when given, reads again
// each Latin line of small text that shows a sign of letters run together
// to its dictionary, and the letters the recogniser ran together there are
// restored from its reading (collapsed_words.h).
Result<OcrResult> recognize_image(PpOcrEngine& engine, const DecodedImage& image, size_t* regions = nullptr,
                                  const LineReader& second_reader = {});

}  // namespace fenx
