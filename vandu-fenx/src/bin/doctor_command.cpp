#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bin/commands.h"
#include "image/png_encoder.h"
#include "models/model_status.h"
#include "models/models_dir.h"
#include "models/pipeline_options.h"
#include "pipeline/item_pipeline.h"
#include "pipeline/pipeline.h"
#include "platform/files.h"
#include "util/text_columns.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

constexpr size_t kModelNameWidth = 24;
constexpr double kBytesPerMegabyte = 1e6;

// A made-up key of the documented example shape: the access-key prefix and
// sixteen upper-case letters and digits.
constexpr std::string_view kSecretSample = "AKIAQ3EGRK7WZX4TN2HD";
constexpr std::string_view kUrlSample = "https://example.org/x";
constexpr std::string_view kChatSample = "hey are you coming tonight? we're meeting at 8";
constexpr uint32_t kTestImageSide = 64;
constexpr uint8_t kTestImageGrey = 128;

void print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string present(uint64_t bytes) {
  return "present (" + fixed(static_cast<double>(bytes) / kBytesPerMegabyte, 1) + " MB)";
}

std::string bool_text(bool value) { return value ? "true" : "false"; }

struct SelfTest {
  std::string_view name;
  // Whether the stage the test needs is loaded.
  std::function<bool(const Pipeline&)> runs;
  std::function<Result<ItemInput>()> item;
  std::function<bool(const ClassificationRecord&)> passes;
};

ItemInput text_item(std::string_view text) { return ItemInput{std::string(text), SourceKind::string}; }

Result<ItemInput> grey_png_item() {
  const std::vector<uint8_t> pixels(size_t{kTestImageSide} * kTestImageSide * 3, kTestImageGrey);
  Result<std::string> png = encode_png_rgb(pixels, kTestImageSide, kTestImageSide);
  if (!png) return std::move(png).take_error();
  return ItemInput{std::move(*png), SourceKind::image};
}

const std::vector<SelfTest>& self_tests() {
  static const std::vector<SelfTest> kTests = {
      {"secret detection", [](const Pipeline&) { return true; },
       [] { return Result<ItemInput>(text_item(kSecretSample)); },
       [](const ClassificationRecord& r) { return r.category.primary == "api_key"; }},
      {"url detection", [](const Pipeline&) { return true; },
       [] { return Result<ItemInput>(text_item(kUrlSample)); },
       [](const ClassificationRecord& r) { return r.category.primary == "url"; }},
      {"text head", [](const Pipeline& p) { return p.text_model != nullptr; },
       [] { return Result<ItemInput>(text_item(kChatSample)); },
       [](const ClassificationRecord& r) {
         return !r.category.scores.empty() && r.embeddings.text.has_value();
       }},
      {"image pipeline", [](const Pipeline& p) { return p.image_model != nullptr; }, grey_png_item,
       [](const ClassificationRecord& r) { return !r.category.scores.empty(); }},
  };
  return kTests;
}

}  // namespace

Status doctor_command() {
  const fs::path folder = models_dir();
  std::string out = "fenx doctor\n  model cache : " + display_path(folder) + "\n";
  bool incomplete = false;
  for (const ModelStatus& row : model_status_rows(folder)) {
    out += "  " + pad_right(row.name, kModelNameWidth) + " " +
           (row.complete ? present(row.bytes) : "MISSING") + "\n";
    incomplete = incomplete || !row.complete;
  }
  const ModelStatus labeler = labeler_status(folder);
  out += "  " + pad_right(labeler.name, kModelNameWidth) + " " +
         (labeler.complete ? present(labeler.bytes) : "not downloaded") + " (optional)\n";
  if (incomplete) out += "  \u2192 run `fenx models download` (or any classify, which auto-downloads)\n";
  out += "  loading pipeline \u2026 ";
  print(out);

  PipelineOptions options = default_pipeline_options();
  options.models_dir = folder;
  Pipeline pipeline = build_pipeline(std::move(options));
  for (const std::string& warning : pipeline.taxonomy_warnings)
    std::fprintf(stderr, "warning: %s\n", warning.c_str());
  const bool text_ml = pipeline.text_model != nullptr;
  const bool image_ml = pipeline.image_model != nullptr;
  out = "ok (text-ml=" + bool_text(text_ml) + ", image-ml=" + bool_text(image_ml) +
        ", ocr=" + bool_text(pipeline.ocr != nullptr) + ")\n";
  for (const std::string& warning : pipeline.warnings) out += "  warning: " + warning + "\n";
  print(out);

  for (const SelfTest& test : self_tests()) {
    if (!test.runs(pipeline)) continue;
    Result<ItemInput> item = test.item();
    if (!item) return std::move(item).take_error();
    const ClassifiedItem classified = classify_item(pipeline, *item);
    for (const std::string& warning : classified.warnings) print("  warning: " + warning + "\n");
    const bool passed = test.passes(classified.record);
    print("  self-test: " + std::string(test.name) + " \u2026 " + (passed ? "ok" : "FAILED") + "\n");
    if (!passed) return make_error("self-test failed: " + std::string(test.name));
  }
  print(text_ml || image_ml
            ? "  all checks passed.\n"
            : "  all checks passed (deterministic pipeline; no models downloaded \u2014 run `fenx "
              "models download` for ML).\n");
  return {};
}

}  // namespace fenx
