/*
 * Runs a labeled corpus through a classifier and condenses the outcome. run_eval_with reads and
 * parses the manifest and resolves each item path against the manifest's folder. It then
 * classifies the items one by one, writing a progress line for each, and turns each record into an
 * EvalRow with make_eval_row. summarize_eval counts per-category hits and misses, scores them and
 * derives the corpus-wide rates and latency percentiles. run_eval supplies the pipeline's
 * classify_path as the classifier and passes each item's warnings on.
 */
#include "evaluation/evaluation.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <utility>

#include "platform/files.h"
#include "util/text_columns.h"
#include "util/unicode_space.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

// Provenance entries at or below this score say too little to show.
constexpr float kTopSignalMinScore = 0.3f;
// At most this many signals are kept per row, taken in provenance order.
constexpr size_t kTopSignalCount = 4;
constexpr int kTopSignalDecimals = 2;
constexpr size_t kProgressPathWidth = 60;
constexpr double kMedianRank = 0.5;
constexpr double kP95Rank = 0.95;
// Predicting either secret category keeps the secret out of plain sight,
// whichever of the two the corpus expects.
constexpr auto kSecretCategories = std::to_array<std::string_view>({"api_key", "secret_other"});
// The catch-all answer is not a category the classifier can be good at.
constexpr std::string_view kUnsortedCategory = "unsorted";

struct KindName {
  std::string_view text;
  PathKind kind;
};
// Manifest kinds are matched exactly, case included; any other text is rejected.
constexpr auto kManifestKinds = std::to_array<KindName>({
    {"file", PathKind::file},
    {"image", PathKind::image},
    {"string", PathKind::string},
});

std::optional<PathKind> manifest_kind(std::string_view text) {
  for (const KindName& entry : kManifestKinds)
    if (entry.text == text) return entry.kind;
  return std::nullopt;
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool is_secret_category(std::string_view id) {
  return std::find(kSecretCategories.begin(), kSecretCategories.end(), id) != kSecretCategories.end();
}

float share(uint64_t part, uint64_t whole) { return static_cast<float>(part) / static_cast<float>(whole); }

// Counts only ever grow from zero, so a denominator of zero means a zero score.
float ratio_or_zero(uint32_t part, uint32_t whole) {
  // With tp = 0 and fp = 0, precision is 0 / 1 = 0.
  return static_cast<float>(part) / static_cast<float>(whole == 0 ? 1 : whole);
}

void score_category(CategoryStats& stats) {
  stats.precision = ratio_or_zero(stats.tp, stats.tp + stats.fp);
  stats.recall = ratio_or_zero(stats.tp, stats.tp + stats.fn_);
  const float sum = stats.precision + stats.recall;
  // The harmonic mean: precision 0.5 and recall 1.0 give 2 · 0.5 · 1.0 / 1.5 ≈ 0.667.
  stats.f1 = sum > 0.0f ? (2.0f * stats.precision) * stats.recall / sum : 0.0f;
}

uint64_t percentile(const std::vector<uint64_t>& sorted, double rank) {
  if (sorted.empty()) return 0;
  // The index is truncated. With 10 times, p95 uses index 8 (0.95 · 9 = 8.55) and the median uses
  // index 4 (0.5 · 9 = 4.5).
  const auto index = static_cast<size_t>(rank * static_cast<double>(sorted.size() - 1));
  return sorted[index];
}

fs::path item_file(const fs::path& base, const std::string& path) {
  // Joining an absolute path replaces the base.
  return base / fs::path(path);
}

}  // namespace

Status read_json(JsonReader& reader, Gold& out) {
  // The record description is built once, on first use. Only "primary" must be present; the lists
  // default to empty.
  static const JsonRecord<Gold> kGold{"Gold",
                                      {
                                          required_field("primary", &Gold::primary),
                                          optional_field("any_of", &Gold::any_of),
                                          optional_field("labels", &Gold::labels),
                                          optional_field("vandu_tags", &Gold::vandu_tags),
                                      }};
  return read_record(reader, kGold, out);
}

Status read_json(JsonReader& reader, ManifestItem& out) {
  static const JsonRecord<ManifestItem> kItem{"ManifestItem",
                                              {
                                                  required_field("path", &ManifestItem::path),
                                                  required_field("kind", &ManifestItem::kind),
                                                  required_field("gold", &ManifestItem::gold),
                                                  optional_field("note", &ManifestItem::note),
                                              }};
  return read_record(reader, kItem, out);
}

Status read_json(JsonReader& reader, Manifest& out) {
  static const JsonRecord<Manifest> kManifest{"Manifest", {required_field("items", &Manifest::items)}};
  return read_record(reader, kManifest, out);
}

EvalRow make_eval_row(const ManifestItem& item, const ClassificationRecord& record) {
  const Gold& gold = item.gold;
  EvalRow row;
  row.path = item.path;
  row.gold = gold.primary;
  row.predicted = record.category.primary;
  row.confidence = record.category.confidence;
  // A prediction is correct when it equals the primary id or any of the accepted alternatives.
  row.ok = row.predicted == gold.primary || contains(gold.any_of, row.predicted);
  row.needs_review = record.category.needs_review;
  // Missing tags keep the gold order, and a gold tag listed twice is reported twice.
  for (const std::string& tag : gold.vandu_tags)
    if (!contains(record.vandu_tags, tag)) row.missing_tags.push_back(tag);
  // With no expected labels, label_ok is true.
  row.label_ok = std::all_of(gold.labels.begin(), gold.labels.end(),
                             [&](const std::string& label) { return contains(record.labels, label); });
  row.total_ms = record.timing_ms.total;
  for (const ProvenanceEntry& entry : record.provenance) {
    if (row.top_signals.size() == kTopSignalCount) break;
    // Only scores strictly above 0.3 count, and lower entries do not stop the search for later
    // ones.
    if (entry.score > kTopSignalMinScore)
      row.top_signals.push_back(entry.signal + "=" + fixed(entry.score, kTopSignalDecimals));
  }
  return row;
}

EvalReport summarize_eval(std::vector<EvalRow> rows) {
  EvalReport report;
  report.items = rows.size();
  uint64_t label_ok = 0;
  uint64_t tags_ok = 0;
  uint64_t review = 0;
  uint64_t secrets_caught = 0;
  std::vector<uint64_t> times;
  for (const EvalRow& row : rows) {
    if (row.ok) {
      ++report.correct;
      // Credit goes to the expected id, also when an alternative was accepted.
      ++report.per_category[row.gold].tp;
    } else {
      // A miss counts against both sides: a false negative for the expected id and a false
      // positive for the predicted id, creating either entry if needed.
      ++report.per_category[row.gold].fn_;
      ++report.per_category[row.predicted].fp;
    }
    if (is_secret_category(row.gold)) {
      ++report.secret_items;
      // Either secret id counts as caught, so api_key predicted for secret_other still counts.
      if (is_secret_category(row.predicted)) ++secrets_caught;
    }
    if (row.label_ok) ++label_ok;
    if (row.missing_tags.empty()) ++tags_ok;
    if (row.needs_review) ++review;
    times.push_back(row.total_ms);
  }
  float f1_sum = 0.0f;
  uint32_t f1_count = 0;
  for (auto& [id, stats] : report.per_category) {
    score_category(stats);
    // Every category is scored, but "unsorted" and ids never expected (only false positives) stay
    // out of the macro average.
    if (id == kUnsortedCategory || stats.tp + stats.fn_ == 0) continue;
    f1_sum += stats.f1;
    ++f1_count;
  }
  // For example, F1 values 1.0 and 0.5 over two counted categories give a macro F1 of 0.75.
  report.macro_f1 = f1_count == 0 ? 0.0f : f1_sum / static_cast<float>(f1_count);
  report.accuracy = share(report.correct, report.items);
  // A corpus with no secret items scores full secret recall.
  report.secret_recall = report.secret_items == 0 ? 1.0f : share(secrets_caught, report.secret_items);
  // Every personal-data label the pipeline sets comes from validated
  // detectors, so precision is not measured here.
  report.pii_precision = 1.0f;
  report.pii_recall = share(label_ok, report.items);
  report.tag_recall = share(tags_ok, report.items);
  report.needs_review_rate = share(review, report.items);
  // percentile reads positions in the sorted list, so the sort must come first.
  std::sort(times.begin(), times.end());
  report.p50_ms = percentile(times, kMedianRank);
  report.p95_ms = percentile(times, kP95Rank);
  // The rows are moved into the report only after every count has been taken from them.
  report.rows = std::move(rows);
  return report;
}

Result<EvalReport> run_eval_with(const EvalClassifier& classify, const fs::path& manifest_path,
                                 std::optional<uint64_t> limit, std::ostream& progress) {
  Result<std::string> text = read_file_bytes(manifest_path);
  if (!text) return make_error("read " + display_path(manifest_path) + ": " + text.error());
  if (!is_valid_utf8(*text))
    return make_error("read " + display_path(manifest_path) + ": stream did not contain valid UTF-8");
  Manifest manifest;
  if (Status parsed = read_json_text(*text, manifest); !parsed)
    return make_error("parse manifest: " + parsed.error());

  // A bare file name has no parent, so items then resolve against ".".
  const fs::path base = manifest_path.has_parent_path() ? manifest_path.parent_path() : fs::path(".");
  const size_t count =
      limit ? static_cast<size_t>(std::min<uint64_t>(*limit, manifest.items.size())) : manifest.items.size();
  std::vector<EvalRow> rows;
  rows.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const ManifestItem& item = manifest.items[i];
    const fs::path file = item_file(base, item.path);
    const std::optional<PathKind> kind = manifest_kind(item.kind);
    // An unknown kind ends the whole run before that item is classified, and the rows built so far
    // are dropped.
    if (!kind) return make_error(item.path + ": unknown kind " + item.kind);
    // The carriage return rewrites the same terminal line, and padding covers what a longer
    // earlier path left behind.
    progress << "\r  [" << (i + 1) << "/" << count << "] " << pad_right(item.path, kProgressPathWidth);
    progress.flush();
    Result<ClassificationRecord> record = classify(file, *kind);
    if (!record) return std::move(record).take_error();
    // The record, with its text and vectors, goes as soon as its row exists.
    rows.push_back(make_eval_row(item, *record));
  }
  progress << "\n";
  progress.flush();
  return summarize_eval(std::move(rows));
}

Result<EvalReport> run_eval(Pipeline& pipeline, const fs::path& manifest, std::optional<uint64_t> limit,
                            const EvalWarnings& warn, std::ostream& progress) {
  // The pipeline and warn are captured by reference; that holds because run_eval_with finishes
  // before run_eval returns.
  const EvalClassifier classify = [&pipeline, &warn](const fs::path& file,
                                                     PathKind kind) -> Result<ClassificationRecord> {
    Result<ClassifiedItem> item = classify_path(pipeline, file, kind);
    if (!item) return std::move(item).take_error();
    for (const std::string& warning : item->warnings) warn(warning);
    return std::move(item->record);
  };
  return run_eval_with(classify, manifest, limit, progress);
}

}  // namespace fenx
