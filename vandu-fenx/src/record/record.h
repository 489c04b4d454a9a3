#pragma once
// The per-item result of fenx and the vote record every detector produces.
// The item pipeline builds a ClassificationRecord whole; the JSON writers
// (record/record_writer.h) only read it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenx {

// How an item entered. `auto` exists only on input to the path classifier and
// never reaches a record, so it is not a value here.
enum class SourceKind : uint8_t { string = 0, textblob = 1, image = 2, file = 3 };

// "string", "textblob", "image", "file".
std::string_view source_kind_text(SourceKind kind);

// Where a vote or a provenance row comes from. The numeric order matters:
// 0..2 are stage A, 3..4 stage B, 5 the pipeline's own decisions.
enum class Stage : uint8_t { a_text = 0, a_file = 1, a_image = 2, b_text = 3, b_image = 4, c_fusion = 5 };

// "A-text", "A-file", "A-image", "B-text", "B-image", "C-fusion".
std::string_view stage_text(Stage stage);
inline bool is_stage_a(Stage stage) { return stage <= Stage::a_image; }
inline bool is_stage_b(Stage stage) { return stage == Stage::b_text || stage == Stage::b_image; }

// One vote. The category may be an id the taxonomy does not know.
struct Signal {
  std::string category;
  std::string note;
  float score = 0.0f;  // nominally 0..1, stored as given
  Stage stage = Stage::a_text;
};

// Every producer of votes builds them here: the score is kept unchanged,
// neither clamped nor rounded.
Signal make_signal(std::string_view category, float score, Stage stage, std::string_view note);

// One finding of personal data or a secret; the raw value is never kept.
struct Entity {
  std::string type;          // "EMAIL", "PHONE", ..., "SECRET"
  std::string value_masked;  // the masked value
  uint64_t start = 0;        // byte offset in the analysed text
  uint64_t end = 0;          // one past the last byte
};

struct ProvenanceEntry {
  std::string signal;  // a Signal's note or a note of the pipeline
  float score = 0.0f;
  Stage stage = Stage::a_text;
};

// std::string's ordering compares bytes as unsigned char, which is the
// byte-wise ascending key order the record prints.
using ScoreMap = std::map<std::string, float>;

struct CategoryResult {
  std::string primary;
  ScoreMap scores;  // already rounded to 0.001 by fusion
  float confidence = 0.0f;
  bool needs_review = false;
};

struct Embedding {
  std::string model;                         // identifier of the model that made the vector
  std::string ref;                           // "vec:" + BLAKE3 hex of the vector's little-endian bytes
  std::optional<std::vector<float>> vector;  // only when raw vectors are asked for
  std::optional<std::vector<std::vector<float>>> chunks;  // likewise, and only when not empty
  uint64_t dim = 0;                                       // element count of the vector
};

struct Embeddings {
  std::optional<Embedding> text;
  std::optional<Embedding> image;
};

// Whole milliseconds, truncated.
struct Timings {
  uint64_t stage_a = 0;
  uint64_t extract = 0;
  uint64_t ocr = 0;
  uint64_t stage_b = 0;
  uint64_t enrichment = 0;
  uint64_t total = 0;
};

inline constexpr std::string_view kSchemaVersion = "fenx/0.1";

struct ClassificationRecord {
  std::string item_id;  // "blake3:" + hex digest of the item's bytes
  std::string schema_version{kSchemaVersion};
  SourceKind source_kind = SourceKind::string;
  std::optional<std::string> mime;
  CategoryResult category;
  std::vector<std::string> labels;
  std::vector<std::string> vandu_tags;
  std::vector<std::string> label_tags;
  std::optional<std::string> extracted_text;
  std::optional<std::string> caption;
  std::string preview;
  std::vector<Entity> entities;
  Embeddings embeddings;
  std::vector<ProvenanceEntry> provenance;
  std::map<std::string, std::string> model_versions;  // keys "emb", "img", "label", "ocr"
  Timings timing_ms;
  std::string created_at;  // UTC, RFC 3339
};

}  // namespace fenx
