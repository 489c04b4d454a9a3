#pragma once
// Keeps the open-vocabulary tag stream bounded: near-duplicate tags snap onto
// one representative by embedding similarity, representatives count their
// emissions, and the frequent ones are promoted to visible facets. Stateless:
// the caller passes its whole vocabulary and gets the update back.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_reader.h"
#include "json/json_writer.h"
#include "tags/binding_defaults.h"
#include "tags/tag_embedder.h"
#include "util/result.h"

namespace fenx {

// One vocabulary entry: a representative (or, in `added`, an alias) with how
// often it was emitted and its embedding.
struct Rep {
  std::string tag;
  uint32_t count = 0;
  std::vector<float> vec;
};

// What the caller sends: its representatives and the newly emitted strings
// (repeats allowed and counted). Strings are used exactly as given.
struct Input {
  std::vector<Rep> vocabulary;
  std::vector<std::string> emitted;
};

Status read_json(JsonReader& reader, Rep& out);
Status read_json(JsonReader& reader, Input& out);

// One whole Input text; errors read "parse stdin: {reader's message}".
Result<Input> parse_bound_input(std::string_view text);

// Processed string -> the tag of its representative, keys in byte order.
using TagMapping = std::map<std::string, std::string>;

// The dot product over the common leading components, summed in single
// precision in index order; the cosine for unit-length vectors.
float tag_similarity(const std::vector<float>& a, const std::vector<float>& b);

// Sorts into the Rep order: count descending, then tag ascending by bytes;
// equal entries keep their order.
void sort_in_rep_order(std::vector<Rep>& reps);

// Takes the records in Rep order: a record whose tag is in the vocabulary adds
// its count there; otherwise one whose vector reaches `threshold` against the
// most similar entry adds its count to it; otherwise it is appended as a new
// representative, which later records can match.
TagMapping absorb_emitted(std::vector<Rep>& vocabulary, std::vector<Rep> emitted_records, float threshold);

struct Reconciled {
  TagMapping mapping;
  std::vector<Rep> vocabulary;
};

// Re-agglomerates the vocabulary against itself: entries in Rep order either
// merge into the most similar entry kept so far (at or above `threshold`) or
// are kept. Equal tags merge only when their vectors match.
Reconciled reconcile_vocabulary(const std::vector<Rep>& vocabulary, float threshold);

// Tags of the entries counted at least `min_count` times, in byte order.
std::vector<std::string> promote_tags(const std::vector<Rep>& vocabulary, uint32_t min_count);

struct BindOptions {
  float threshold = kDefaultTagThreshold;
  uint32_t min_count = kDefaultTagMinCount;
  bool reconcile = false;
};

// One run: absorbs the new emissions (or reconciles) and returns the output
// object {added, counts, dim, mapping, min_count, model_version, promoted,
// threshold, vocabulary_size}. The model is loaded only when there are
// strings the vocabulary does not hold yet; its errors are returned as is.
Result<JsonValue> bind_tags(Input input, const BindOptions& options, const TagEmbedderLoader& load_embedder);

}  // namespace fenx
