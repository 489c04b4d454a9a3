#pragma once
// The text head's centroid cache, text-head-cache.json in the models folder:
// one compact JSON object whose numbers are the shortest decimal forms that
// read back as the same 32-bit floats (null when not finite, which then no
// longer reads back, so such a cache is recomputed).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_reader.h"

namespace fenx {

inline constexpr std::string_view kHeadCacheFile = "text-head-cache.json";

struct HeadCache {
  std::string fingerprint;  // head_fingerprint of the taxonomy
  std::string model;        // the text model's identifier
  std::vector<std::string> categories;
  std::vector<std::vector<float>> centroids;  // one per category, same order
};

Status read_json(JsonReader& reader, HeadCache& out);

// Nothing when the text is not exactly one HeadCache.
std::optional<HeadCache> parse_head_cache(std::string_view text);

// Keys in the order fingerprint, model, categories, centroids; no white space.
std::string render_head_cache(const HeadCache& cache);

}  // namespace fenx
