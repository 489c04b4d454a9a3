/*
 * Merges emitted tags into a vocabulary of representative tags, each with a count and an embedding
 * vector, and prints the outcome as one JSON object. Without reconcile, emissions are counted and
 * only tags the vocabulary lacks are embedded, by an embedder loaded only then. Each emission is
 * folded into an entry with the same tag or the most similar one at the threshold, or added as a
 * new entry. With reconcile, the existing vocabulary is re-merged against itself in count order.
 * In both modes the mapping from each tag to its representative and the tags promoted by min_count
 * go into the printed result.
 */
#include "tags/tag_binding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <utility>

namespace fenx {

namespace {

constexpr std::string_view kParseErrorPrefix = "parse stdin: ";

// Counts stop at the largest 32-bit value instead of wrapping to zero, which
// would silently demote the most frequent tags.
uint32_t add_counts(uint32_t a, uint32_t b) {
  constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
  // Example: a = 4,294,967,290 and b = 10 give 4,294,967,295 rather than 4.
  return b > kMax - a ? kMax : a + b;
}

// The most similar candidate, the last one among equals, when it reaches the
// threshold. A similarity that is not a number (from infinite components)
// never wins.
std::optional<size_t> best_match(const std::vector<Rep>& candidates, const std::vector<float>& vec,
                                 float threshold) {
  std::optional<size_t> best;
  float best_similarity = 0.0f;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const float similarity = tag_similarity(candidates[i].vec, vec);
    if (std::isnan(similarity)) continue;
    if (!best || similarity >= best_similarity) {
      best = i;
      best_similarity = similarity;
    }
  }
  // The threshold is checked only on the winner, so a best similarity of 0.9 matches at threshold
  // 0.85 while 0.84 matches nothing.
  if (best && best_similarity >= threshold) return best;
  return std::nullopt;
}

// Counts go to the first entry holding the tag, so that of two entries with
// one tag the earlier one accumulates.
Rep& first_with_tag(std::vector<Rep>& reps, const std::string& tag) {
  // Needs an entry with the tag to exist. Both callers pass a tag read from the same vector, so
  // the search always finds one.
  return *std::find_if(reps.begin(), reps.end(), [&tag](const Rep& rep) { return rep.tag == tag; });
}

std::map<std::string, uint32_t> count_emissions(const std::vector<std::string>& emitted) {
  std::map<std::string, uint32_t> counts;
  for (const std::string& tag : emitted) {
    // A tag seen for the first time starts at zero through operator[].
    uint32_t& count = counts[tag];
    count = add_counts(count, 1);
  }
  return counts;
}

JsonValue rep_json(const Rep& rep) {
  JsonValue out = JsonValue::object();
  out.set("count", rep.count);
  out.set("tag", rep.tag);
  out.set("vec", JsonValue::array_of_f32(rep.vec));
  return out;
}

JsonValue mapping_json(const TagMapping& mapping) {
  JsonValue out = JsonValue::object();
  for (const auto& [tag, representative] : mapping) out.set(tag, representative);
  return out;
}

// Of two entries with the same tag, the later one's count is shown.
JsonValue counts_json(const std::vector<Rep>& vocabulary) {
  std::map<std::string, uint32_t> counts;
  // The std::map keeps the tags in sorted order in the output.
  for (const Rep& rep : vocabulary) counts.insert_or_assign(rep.tag, rep.count);
  JsonValue out = JsonValue::object();
  for (const auto& [tag, count] : counts) out.set(tag, count);
  return out;
}

// The result of absorbing or reconciling, before it is printed.
struct BindOutcome {
  std::string model_version;
  // Zero or the input vocabulary's width unless new tags are embedded, in which case the
  // embedder's width replaces it.
  uint64_t dim = 0;
  TagMapping mapping;
  std::vector<Rep> added;
  std::vector<Rep> vocabulary;
};

Status absorb_new_emissions(const std::vector<std::string>& emitted, const BindOptions& options,
                            const TagEmbedderLoader& load_embedder, BindOutcome& outcome) {
  const std::map<std::string, uint32_t> counts = count_emissions(emitted);
  // The views point into outcome.vocabulary's tags. They stay valid because the vocabulary is not
  // changed until absorb_emitted, after known's last use.
  std::set<std::string_view> known;
  for (const Rep& rep : outcome.vocabulary) known.insert(rep.tag);
  std::vector<std::string> new_tags;
  for (const auto& [tag, count] : counts) {
    if (!known.contains(tag)) new_tags.push_back(tag);
  }

  std::map<std::string, std::vector<float>> new_vectors;
  // The embedder is loaded only when at least one emitted tag is unknown, so a run of known tags
  // needs no model.
  if (!new_tags.empty()) {
    Result<TagEmbedder> embedder = load_embedder();
    if (!embedder) return std::move(embedder).take_error();
    outcome.model_version = embedder->model;
    outcome.dim = embedder->dim;
    auto vectors = embedder->embed_documents(new_tags);
    if (!vectors) return std::move(vectors).take_error();
    // Pairs stop at the shorter of the two lists; a tag left without a vector keeps an empty vec
    // below.
    for (size_t i = 0; i < new_tags.size() && i < vectors->size(); ++i) {
      new_vectors.emplace(new_tags[i], std::move((*vectors)[i]));
    }
  }

  std::vector<Rep> records;
  records.reserve(counts.size());
  for (const auto& [tag, count] : counts) {
    // Tags already in the vocabulary carry no vector; absorb_emitted matches them by tag before
    // any similarity is computed.
    Rep record{tag, count, {}};
    if (auto found = new_vectors.find(tag); found != new_vectors.end()) record.vec = std::move(found->second);
    // Only newly embedded tags are reported as added. A copy is pushed here because the record is
    // moved on the next line.
    if (!record.vec.empty()) outcome.added.push_back(record);
    records.push_back(std::move(record));
  }
  outcome.mapping = absorb_emitted(outcome.vocabulary, std::move(records), options.threshold);
  return {};
}

JsonValue outcome_json(const BindOutcome& outcome, const BindOptions& options) {
  JsonValue added = JsonValue::array();
  for (const Rep& rep : outcome.added) added.push_back(rep_json(rep));
  const std::vector<std::string> promoted = promote_tags(outcome.vocabulary, options.min_count);

  JsonValue out = JsonValue::object();
  out.set("added", std::move(added));
  out.set("counts", counts_json(outcome.vocabulary));
  out.set("dim", outcome.dim);
  out.set("mapping", mapping_json(outcome.mapping));
  out.set("min_count", options.min_count);
  out.set("model_version", outcome.model_version);
  out.set("promoted", JsonValue::array_of_strings(promoted));
  out.set("threshold", options.threshold);
  out.set("vocabulary_size", static_cast<uint64_t>(outcome.vocabulary.size()));
  return out;
}

}  // namespace

Status read_json(JsonReader& reader, Rep& out) {
  // count may be absent from the input; tag and vec must be present.
  static const JsonRecord<Rep> kRep{"Rep",
                                    {
                                        required_field("tag", &Rep::tag),
                                        optional_field("count", &Rep::count),
                                        required_field("vec", &Rep::vec),
                                    }};
  return read_record(reader, kRep, out);
}

Status read_json(JsonReader& reader, Input& out) {
  static const JsonRecord<Input> kInput{"Input",
                                        {
                                            optional_field("vocabulary", &Input::vocabulary),
                                            optional_field("emitted", &Input::emitted),
                                        }};
  return read_record(reader, kInput, out);
}

Result<Input> parse_bound_input(std::string_view text) {
  Input input;
  if (Status s = read_json_text(text, input); !s)
    return make_error(std::string(kParseErrorPrefix) + s.error());
  return input;
}

// The same unscaled dot product as in the text head, so the threshold acts as a cosine only for
// unit-length vectors.
float tag_similarity(const std::vector<float>& a, const std::vector<float>& b) {
  const size_t n = std::min(a.size(), b.size());
  float sum = 0.0f;
  for (size_t i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

void sort_in_rep_order(std::vector<Rep>& reps) {
  // Highest count first, then tag in ascending order. Example: a:3, b:3, c:5 sort as c, a, b.
  std::stable_sort(reps.begin(), reps.end(), [](const Rep& a, const Rep& b) {
    if (a.count != b.count) return a.count > b.count;
    return a.tag < b.tag;
  });
}

TagMapping absorb_emitted(std::vector<Rep>& vocabulary, std::vector<Rep> emitted_records, float threshold) {
  // Sorting puts the most frequent emissions in first, so they become the representatives that
  // rarer, similar tags later merge into.
  sort_in_rep_order(emitted_records);
  TagMapping mapping;
  for (Rep& record : emitted_records) {
    auto same_tag = std::find_if(vocabulary.begin(), vocabulary.end(),
                                 [&record](const Rep& rep) { return rep.tag == record.tag; });
    // An exact tag match takes precedence over similarity: the counts add and the tag maps to
    // itself.
    if (same_tag != vocabulary.end()) {
      same_tag->count = add_counts(same_tag->count, record.count);
      mapping.insert_or_assign(record.tag, record.tag);
      continue;
    }
    if (const auto best = best_match(vocabulary, record.vec, threshold)) {
      const std::string representative = vocabulary[*best].tag;
      // The vocabulary may hold one tag more than once, so the count goes to the earliest such
      // entry.
      Rep& target = first_with_tag(vocabulary, representative);
      target.count = add_counts(target.count, record.count);
      mapping.insert_or_assign(record.tag, representative);
      continue;
    }
    mapping.insert_or_assign(record.tag, record.tag);
    // New entries are appended, so later records in this same call can match against them.
    vocabulary.push_back(std::move(record));
  }
  return mapping;
}

Reconciled reconcile_vocabulary(const std::vector<Rep>& vocabulary, float threshold) {
  // Works on a sorted copy, so the caller's vocabulary is untouched. Example: photo with count 5
  // and photos with count 2 at cosine 0.9 and threshold 0.85 leave photo with count 7 and map
  // photos to photo.
  std::vector<Rep> ordered = vocabulary;
  sort_in_rep_order(ordered);
  Reconciled result;
  for (Rep& entry : ordered) {
    if (const auto best = best_match(result.vocabulary, entry.vec, threshold)) {
      const std::string survivor = result.vocabulary[*best].tag;
      Rep& target = first_with_tag(result.vocabulary, survivor);
      target.count = add_counts(target.count, entry.count);
      result.mapping.insert_or_assign(entry.tag, survivor);
      continue;
    }
    result.mapping.insert_or_assign(entry.tag, entry.tag);
    result.vocabulary.push_back(std::move(entry));
  }
  return result;
}

std::vector<std::string> promote_tags(const std::vector<Rep>& vocabulary, uint32_t min_count) {
  std::vector<std::string> promoted;
  for (const Rep& rep : vocabulary) {
    if (rep.count >= min_count) promoted.push_back(rep.tag);
  }
  // Sorted by tag, whatever order the vocabulary is in.
  std::sort(promoted.begin(), promoted.end());
  return promoted;
}

Result<JsonValue> bind_tags(Input input, const BindOptions& options, const TagEmbedderLoader& load_embedder) {
  BindOutcome outcome;
  // Zero for an empty vocabulary; otherwise the width of its first entry's vector.
  if (!input.vocabulary.empty()) outcome.dim = input.vocabulary.front().vec.size();
  if (options.reconcile) {
    // Reconciling ignores the emitted tags entirely.
    Reconciled reconciled = reconcile_vocabulary(input.vocabulary, options.threshold);
    outcome.mapping = std::move(reconciled.mapping);
    outcome.vocabulary = std::move(reconciled.vocabulary);
  } else {
    outcome.vocabulary = std::move(input.vocabulary);
    // With no emissions nothing is loaded or embedded; the vocabulary passes through and the
    // mapping stays empty.
    if (!input.emitted.empty()) {
      if (Status s = absorb_new_emissions(input.emitted, options, load_embedder, outcome); !s) {
        return std::move(s).take_error();
      }
    }
  }
  return outcome_json(outcome, options);
}

}  // namespace fenx
