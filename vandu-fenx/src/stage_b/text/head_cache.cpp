/*
 * Reads and writes the text head's centroid cache as JSON. Parsing goes through a field table of
 * four required members and accepts only a single object with nothing after it. Rendering writes
 * the same four members in a fixed order, each centroid as a nested array of 32-bit floats, so a
 * rendered cache reads back through the same table.
 */
#include "stage_b/text/head_cache.h"

#include "json/json_writer.h"

namespace fenx {

Status read_json(JsonReader& reader, HeadCache& out) {
  // Static, so the field table is built once, on the first call, and shared by later reads.
  static const JsonRecord<HeadCache> kHeadCache{"HeadCache",
                                                {
                                                    required_field("fingerprint", &HeadCache::fingerprint),
                                                    required_field("model", &HeadCache::model),
                                                    required_field("categories", &HeadCache::categories),
                                                    required_field("centroids", &HeadCache::centroids),
                                                }};
  return read_record(reader, kHeadCache, out);
}

std::optional<HeadCache> parse_head_cache(std::string_view text) {
  // The array form that other records allow is not a cache file.
  JsonReader reader(text);
  if (reader.peek() != '{') return std::nullopt;
  HeadCache cache;
  // A missing member or a member of the wrong type gives nothing rather than an error, so
  // load_text_head simply recomputes.
  if (Status s = read_json(reader, cache); !s) return std::nullopt;
  // Rejects anything after the object, such as a second object or stray text.
  if (Status s = reader.finish(); !s) return std::nullopt;
  return cache;
}

std::string render_head_cache(const HeadCache& cache) {
  JsonEmitter out(JsonLayout::compact);
  out.begin_object();
  out.key("fingerprint");
  out.string_value(cache.fingerprint);
  out.key("model");
  out.string_value(cache.model);
  out.key("categories");
  out.begin_array();
  for (const std::string& id : cache.categories) out.string_value(id);
  out.end_array();
  out.key("centroids");
  out.begin_array();
  for (const std::vector<float>& centroid : cache.centroids) {
    out.begin_array();
    for (float v : centroid) out.f32_value(v);
    out.end_array();
  }
  out.end_array();
  out.end_object();
  return out.take();
}

}  // namespace fenx
