#pragma once
// What the item pipeline asks of the learned stages. The pipeline owns one
// object of each kind that could be loaded and lends it to every item; the
// real models implement these interfaces, and tests may hand in fakes.
#include <optional>
#include <string>
#include <vector>

#include "record/record.h"
#include "util/result.h"

namespace fenx {

struct DecodedImage;  // a decoded picture (image decoding module)

using Vector = std::vector<float>;

// The text model with its category head.
class TextHead {
 public:
  struct Classified {
    std::vector<Signal> votes;  // stage B-text, note "head:{category}"
    Vector document_vector;     // embedding of the same text
  };
  virtual ~TextHead() = default;
  // Names `emb` in model_versions and the `model` of text embeddings.
  virtual const std::string& model_id() const = 0;
  virtual Result<Classified> classify_text(const std::string& text, float weight) = 0;
  virtual Result<Vector> embed_text(const std::string& text) = 0;
  // One vector per window of the text; empty for short texts.
  virtual Result<std::vector<Vector>> embed_chunks(const std::string& text) = 0;
};

// What the image model hands back for one image.
struct ImageScores {
  std::vector<Signal> votes;      // stage B-image
  std::vector<std::string> tags;  // image tags kept
  Vector embedding;
};

class ImageStage {
 public:
  virtual ~ImageStage() = default;
  virtual const std::string& model_id() const = 0;  // names `img`
  virtual Result<ImageScores> score_image(const DecodedImage& image) = 0;
};

// Text recognised in an image.
struct OcrResult {
  std::string text;  // empty (other fields zero) below 3 alphanumeric characters
  uint32_t word_count = 0;
  float coverage = 0.0f;  // share of the image covered by recognised text
};

class OcrEngine {
 public:
  virtual ~OcrEngine() = default;
  virtual const std::string& model_id() const = 0;  // names `ocr`
  virtual Result<OcrResult> run_ocr(const DecodedImage& image) = 0;
  // Notices the engine had for the user since it was last asked (an engine
  // that finishes loading while it reads, and falls back, says so here).
  virtual std::vector<std::string> take_warnings() { return {}; }
};

// The labeler's reply: a title and free-form tags.
struct LabelReply {
  std::string title;
  std::vector<std::string> tags;
};

// Labeling changes the labeler's primed prompts, so it serves one call at a
// time; the pipeline lends it to one item after another.
class Labeler {
 public:
  virtual ~Labeler() = default;
  virtual const std::string& model_id() const = 0;  // names `label`
  // Nothing when the text is blank or the reply does not parse.
  virtual Result<std::optional<LabelReply>> label_text(const std::string& text) = 0;
  virtual Result<std::optional<LabelReply>> label_image(const DecodedImage& image) = 0;
};

}  // namespace fenx
