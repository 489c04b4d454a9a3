/*
 * Builds the image stage's prompt bank from the taxonomy, and reads and writes the JSON record
 * that stores its embeddings. build_prompt_bank lays every row out in one vector and records where
 * the tag and background rows sit. prompt_fingerprint hashes that same row list, and
 * prompt_cache_fits ties a record to it by fingerprint, model id and row count. read_prompt_cache
 * accepts the four keys that write_prompt_cache emits.
 */
#include "stage_b/image/prompt_bank.h"

#include <algorithm>

#include "json/json_reader.h"
#include "json/json_writer.h"
#include "util/blake3_hash.h"

namespace fenx {

namespace {

void append_rows(std::vector<std::string>& prompts, const std::vector<std::string>& rows) {
  prompts.insert(prompts.end(), rows.begin(), rows.end());
}

}  // namespace

// Static, and in this namespace, so that the JSON reader's templates find it.
static Status read_json(JsonReader& reader, PromptCache& out) {
  // All four fields are required, so a record missing any key fails to read.
  static const JsonRecord<PromptCache> kRecord{"PromptCache",
                                               {
                                                   required_field("fingerprint", &PromptCache::fingerprint),
                                                   required_field("model", &PromptCache::model),
                                                   required_field("dim", &PromptCache::dim),
                                                   required_field("embeds", &PromptCache::embeds),
                                               }};
  return read_record(reader, kRecord, out);
}

Result<PromptBank> build_prompt_bank(const Taxonomy& taxonomy) {
  PromptBank bank;
  for (const Category& category : taxonomy.categories) {
    // Categories of other modalities add no rows, and neither does an image category without clip
    // prompts.
    if (category.modality != Modality::image) continue;
    for (const std::string& prompt : category.clip_prompts) {
      bank.category_rows.push_back({category.id, prompt});
      bank.prompts.push_back(prompt);
    }
  }
  // Checked before tags are appended, so tag and background prompts alone never make a bank.
  if (bank.category_rows.empty()) return make_error("taxonomy has no clip_prompts");

  const size_t n = bank.prompts.size();
  // Without a tag bank, the background range is empty at n, and threshold and temperature keep
  // their defaults.
  bank.background_range = {n, n};
  if (!taxonomy.image_tags) return bank;

  const ImageTagBank& tags = *taxonomy.image_tags;
  for (const ImageTag& tag : tags.tags) {
    const size_t start = bank.prompts.size();
    append_rows(bank.prompts, tag.prompts);
    // Each tag's range runs from start to end - 1; a tag with no prompts gets an empty range, such
    // as start 12, end 12.
    bank.tag_ranges.push_back({tag.id, {start, bank.prompts.size()}});
  }
  const size_t background_start = bank.prompts.size();
  append_rows(bank.prompts, tags.background_prompts);
  bank.background_range = {background_start, bank.prompts.size()};
  bank.threshold = tags.threshold;
  // Clamped from below, so a zero or negative temperature becomes kMinImageTagTemperature.
  bank.temperature = std::max(tags.temperature, kMinImageTagTemperature);
  return bank;
}

std::string prompt_fingerprint(const std::vector<std::string>& prompts) {
  Blake3Hasher hasher;
  for (size_t i = 0; i < prompts.size(); ++i) {
    // Separators go only between rows, so ["a", "b"] hashes the bytes a, line feed, b.
    if (i > 0) hasher.update("\n");
    hasher.update(prompts[i]);
  }
  return hasher.finish_hex();
}

std::string write_prompt_cache(const PromptCache& cache) {
  JsonEmitter out(JsonLayout::compact);
  out.begin_object();
  out.key("fingerprint");
  out.string_value(cache.fingerprint);
  out.key("model");
  out.string_value(cache.model);
  out.key("dim");
  out.u64_value(cache.dim);
  out.key("embeds");
  out.begin_array();
  for (float value : cache.embeds) out.f32_value(value);
  out.end_array();
  out.end_object();
  return out.take();
}

std::optional<PromptCache> read_prompt_cache(std::string_view json) {
  JsonReader reader(json);
  // Only the keyed form: a bare array of values names none of the four keys.
  if (reader.peek() != '{') return std::nullopt;
  PromptCache cache;
  // finish fails when anything but white space follows the record.
  if (!read_json(reader, cache).ok() || !reader.finish().ok()) return std::nullopt;
  return cache;
}

bool prompt_cache_fits(const PromptCache& cache, std::string_view fingerprint, std::string_view model,
                       size_t rows) {
  if (cache.fingerprint != fingerprint || cache.model != model) return false;
  // A record with fewer rows than the bank it claims to belong to would make
  // scoring read past its rows; rows beyond the bank's are never read.
  if (cache.dim == 0 || cache.embeds.size() % cache.dim != 0) return false;
  // For example, dim 512 with 5120 values gives 10 rows, which fits a bank of 10 rows or fewer.
  return cache.embeds.size() / cache.dim >= rows;
}

}  // namespace fenx
