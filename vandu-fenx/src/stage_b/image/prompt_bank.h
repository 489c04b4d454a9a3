#pragma once
// The image stage's prompt rows, read off the taxonomy, and the record that
// stores their embeddings (the cache file and the built-in asset).
//
// Row order: the clip prompts of every image category that has any (rows
// 0..N-1), then the prompts of each image tag, then the background prompts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "taxonomy/taxonomy.h"
#include "util/result.h"

namespace fenx {

// Without an image-tag bank a tag needs this score, at this temperature.
inline constexpr float kDefaultImageTagThreshold = 0.6f;
inline constexpr float kDefaultImageTagTemperature = 10.0f;
// A temperature at or below zero would divide by zero in the tag score.
inline constexpr float kMinImageTagTemperature = 0.001f;

struct CategoryRow {
  std::string category;  // taxonomy category id
  std::string prompt;
};

// Rows start to end - 1 of the bank; start == end when there are none.
struct RowRange {
  size_t start = 0;
  size_t end = 0;
  bool empty() const { return start == end; }
};

struct TagRange {
  std::string tag;
  RowRange rows;
};

struct PromptBank {
  std::vector<CategoryRow> category_rows;  // rows 0..N-1
  std::vector<std::string> prompts;        // every row, in row order
  std::vector<TagRange> tag_ranges;        // one per image tag, in taxonomy order
  RowRange background_range;
  float threshold = kDefaultImageTagThreshold;
  float temperature = kDefaultImageTagTemperature;
};

// Fails with "taxonomy has no clip_prompts" when no image category has a
// clip prompt, image tags or not.
Result<PromptBank> build_prompt_bank(const Taxonomy& taxonomy);

// BLAKE3 (lower-case hex) of the rows joined by single line feeds.
std::string prompt_fingerprint(const std::vector<std::string>& prompts);

// Embedded prompt rows: `dim` values per row, row after row, each row of unit
// length.
struct PromptCache {
  std::string fingerprint;
  std::string model;
  uint64_t dim = 0;
  std::vector<float> embeds;
};

// Compact JSON with the keys in the order fingerprint, model, dim, embeds;
// floats in their shortest 32-bit form, non-finite values as null.
std::string write_prompt_cache(const PromptCache& cache);

// Nothing unless the text is one record with all four keys of their types
// followed only by white space (so a null among the numbers is unreadable).
std::optional<PromptCache> read_prompt_cache(std::string_view json);

// True when the record belongs to these rows and this model and holds a
// non-empty row for every prompt.
bool prompt_cache_fits(const PromptCache& cache, std::string_view fingerprint, std::string_view model,
                       size_t rows);

}  // namespace fenx
