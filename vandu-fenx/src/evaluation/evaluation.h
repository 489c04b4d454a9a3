#pragma once
// Measuring the classifier against a labeled corpus: the manifest that lists
// the items with their expected outcome, one comparison row per classified
// item, and the report condensed from the rows.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_reader.h"
#include "pipeline/item_pipeline.h"
#include "record/record.h"
#include "util/result.h"

namespace fenx {

// The expected outcome of one corpus item.
struct Gold {
  std::string primary;
  std::vector<std::string> any_of;      // further ids that also count as correct
  std::vector<std::string> labels;      // labels the record must carry
  std::vector<std::string> vandu_tags;  // vault tags the record must carry
};

struct ManifestItem {
  std::string path;  // relative to the manifest's folder unless absolute
  std::string kind;  // "file", "image" or "string"
  Gold gold;
  std::string note;  // for the corpus author only
};

struct Manifest {
  std::vector<ManifestItem> items;
};

Status read_json(JsonReader& reader, Gold& out);
Status read_json(JsonReader& reader, ManifestItem& out);
Status read_json(JsonReader& reader, Manifest& out);

// The comparison of one record with its gold entry.
struct EvalRow {
  std::string path;  // as written in the manifest
  std::string gold;
  std::string predicted;
  float confidence = 0.0f;
  bool ok = false;
  bool needs_review = false;
  std::vector<std::string> missing_tags;
  bool label_ok = false;
  uint64_t total_ms = 0;
  std::vector<std::string> top_signals;  // "{signal}={score:.2}", at most four
};

struct CategoryStats {
  uint32_t tp = 0;
  uint32_t fp = 0;
  uint32_t fn_ = 0;
  float precision = 0.0f;
  float recall = 0.0f;
  float f1 = 0.0f;
};

struct EvalReport {
  uint64_t items = 0;
  uint64_t correct = 0;
  float accuracy = 0.0f;
  float macro_f1 = 0.0f;
  float secret_recall = 0.0f;
  uint64_t secret_items = 0;
  float pii_precision = 0.0f;
  float pii_recall = 0.0f;
  float tag_recall = 0.0f;
  float needs_review_rate = 0.0f;
  uint64_t p50_ms = 0;
  uint64_t p95_ms = 0;
  std::map<std::string, CategoryStats> per_category;  // id bytes ascending
  std::vector<EvalRow> rows;                          // run order
};

EvalRow make_eval_row(const ManifestItem& item, const ClassificationRecord& record);

// Counts, scores and summary metrics of the rows, which the report keeps.
EvalReport summarize_eval(std::vector<EvalRow> rows);

// Classifies one corpus file as the given kind.
using EvalClassifier =
    std::function<Result<ClassificationRecord>(const std::filesystem::path& file, PathKind kind)>;

// Reads the manifest, classifies its first `limit` items (all without a
// limit) in order with `classify`, writing a progress line per item to
// `progress`, and builds the report. The first failure ends the run.
Result<EvalReport> run_eval_with(const EvalClassifier& classify, const std::filesystem::path& manifest,
                                 std::optional<uint64_t> limit, std::ostream& progress);

// Receives the warnings of each item (see ClassifiedItem), without prefix.
using EvalWarnings = std::function<void(const std::string& warning)>;

// The same run through the item pipeline's file road, progress to
// `progress`; each item's warnings go to `warn`.
Result<EvalReport> run_eval(Pipeline& pipeline, const std::filesystem::path& manifest,
                            std::optional<uint64_t> limit, const EvalWarnings& warn, std::ostream& progress);

}  // namespace fenx
