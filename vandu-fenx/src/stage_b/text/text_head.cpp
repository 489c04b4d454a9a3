/*
 * Classifies texts by comparing their embedding with one centroid per text category and turns the
 * resulting probabilities into B-text votes. load_text_head builds the encoder and takes centroids
 * from the cache file when its taxonomy fingerprint and model match. Otherwise it embeds each
 * category's prototypes, averages them, and writes the cache back through a temporary file. After
 * loading, classify_text, embed_text and embed_chunks all share the one encoder held by
 * EncoderTextHead.
 */
#include "stage_b/text/text_head.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include "models/encoder_tensors.h"
#include "platform/files.h"
#include "stage_b/text/chunk_text.h"
#include "stage_b/text/head_cache.h"
#include "util/blake3_hash.h"
#include "util/softmax.h"

namespace fenx {

namespace {

// Similarities are scaled by this before the softmax.
constexpr float kSimilarityScale = 22.0f;
// Probabilities below this give no vote.
constexpr float kMinVoteProbability = 0.02f;
// No single head vote may claim more than this.
constexpr float kMaxVoteScore = 0.92f;
constexpr std::string_view kVoteNotePrefix = "head:";

// The taxonomy's categories that take part in the head: text categories
// with at least one prototype, in taxonomy order.
std::vector<const Category*> head_categories(const Taxonomy& taxonomy) {
  std::vector<const Category*> out;
  for (const Category& c : taxonomy.categories)
    if (c.modality == Modality::text && !c.prototypes.empty()) out.push_back(&c);
  return out;
}

// Sums over the shorter vector's length; for unit vectors this is their cosine.
float dot(const Vector& a, const Vector& b) {
  const size_t n = std::min(a.size(), b.size());
  float sum = 0.0f;
  for (size_t i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

// Element-wise mean over the length of the first vector, scaled to unit length.
Vector centroid_of(const std::vector<Vector>& vectors) {
  // vectors.front() needs at least one vector. load_text_head only passes categories kept by
  // head_categories, each of which has a prototype.
  Vector mean(vectors.front().size(), 0.0f);
  for (const Vector& v : vectors)
    for (size_t i = 0; i < mean.size() && i < v.size(); ++i) mean[i] += v[i];
  for (float& x : mean) x /= static_cast<float>(vectors.size());
  scale_to_unit_length(mean);
  return mean;
}

Result<Vector> embed_one(TextEncoder& encoder, const std::string& text,
                         Result<std::vector<Vector>> (*embed)(TextEncoder&,
                                                              const std::vector<std::string>&)) {
  auto vectors = embed(encoder, {text});
  if (!vectors) return std::move(vectors).take_error();
  return std::move(vectors->front());
}

// Writes the whole file beside its final name first, so that a reader never
// sees half a cache.
void write_cache_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::path partial = path;
  // The temporary name is the final name plus ".partial", e.g. text-head-cache.json.partial.
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out << text;
    out.close();
    // close() flushes, so a failed write shows up here, and the partial file is removed rather
    // than renamed.
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(partial, path, ec);
  // If the rename fails, the partial file is removed and whatever cache already stood at the final
  // name is left as it was.
  if (ec) std::filesystem::remove(partial, ec);
}

}  // namespace

// model is read from encoder after encoder is moved in; this works because encoder is declared
// before model in the class.
EncoderTextHead::EncoderTextHead(TextEncoder encoder_in, std::vector<std::string> categories_in,
                                 std::vector<Vector> centroids_in)
    : encoder(std::move(encoder_in)),
      model(encoder.model),
      categories(std::move(categories_in)),
      centroids(std::move(centroids_in)) {}

std::vector<Signal> head_votes(const std::vector<std::string>& categories,
                               const std::vector<float>& probabilities, float weight) {
  std::vector<Signal> votes;
  // Stops at the shorter of the two lists.
  for (size_t i = 0; i < categories.size() && i < probabilities.size(); ++i) {
    const float p = probabilities[i];
    // Written as a negation, so a NaN probability also gives no vote.
    if (!(p >= kMinVoteProbability)) continue;
    // Example: p = 0.5 with weight 2 scores min(1.0, 0.92) = 0.92; with weight 1 it scores 0.5.
    votes.push_back(make_signal(categories[i], std::min(p * weight, kMaxVoteScore), Stage::b_text,
                                std::string(kVoteNotePrefix) + categories[i]));
  }
  return votes;
}

Result<TextHead::Classified> EncoderTextHead::classify_text(const std::string& text, float weight) {
  auto query = embed_one(encoder, text, &embed_for_classification);
  if (!query) return std::move(query).take_error();
  std::vector<float> scaled;
  scaled.reserve(centroids.size());
  // Example: cosines of 0.80 and 0.70 scale to 17.6 and 15.4. A softmax then gives about 0.90 and
  // 0.10, where the unscaled cosines would give about 0.52 and 0.48.
  for (const Vector& c : centroids) scaled.push_back(dot(c, *query) * kSimilarityScale);
  std::vector<Signal> votes = head_votes(categories, softmax(scaled), weight);

  // The text is embedded a second time with the document prefix, so each classification costs two
  // model runs; the first vector served only the votes.
  auto document = embed_text(text);
  if (!document) return std::move(document).take_error();
  return Classified{std::move(votes), std::move(document.value())};
}

Result<Vector> EncoderTextHead::embed_text(const std::string& text) {
  return embed_one(encoder, text, &embed_documents);
}

Result<std::vector<Vector>> EncoderTextHead::embed_chunks(const std::string& text) {
  const std::vector<std::string> windows = chunk_text(text);
  // Texts too short for windows give no chunk embeddings and no model run.
  if (windows.empty()) return std::vector<Vector>{};
  return embed_documents(encoder, windows);
}

std::string head_fingerprint(const Taxonomy& taxonomy) {
  Blake3Hasher hasher;
  // Walks the categories in the same order as the recomputation below. Adding, removing or
  // reordering a head category, or changing a prototype, changes the fingerprint.
  for (const Category* c : head_categories(taxonomy)) {
    hasher.update(c->id);
    for (const std::string& prototype : c->prototypes) hasher.update(prototype);
  }
  return hasher.finish_hex();
}

Result<std::unique_ptr<EncoderTextHead>> load_text_head(const std::filesystem::path& models_folder,
                                                        const Taxonomy& taxonomy) {
  auto encoder = load_text_encoder(models_folder, text_model_spec(models_folder));
  if (!encoder) return std::move(encoder).take_error();
  const std::string fingerprint = head_fingerprint(taxonomy);
  const std::filesystem::path cache_path = models_folder / kHeadCacheFile;

  // An unreadable file, a failed parse, or a fingerprint or model mismatch all fall through to
  // recomputing.
  if (auto text = read_file_bytes(cache_path)) {
    if (auto cache = parse_head_cache(*text);
        cache && cache->fingerprint == fingerprint && cache->model == encoder->model) {
      return std::make_unique<EncoderTextHead>(std::move(encoder.value()), std::move(cache->categories),
                                               std::move(cache->centroids));
    }
  }

  // Categories are appended in head_categories order, matching the fingerprint and the order of
  // categories in the cache.
  HeadCache computed{fingerprint, encoder->model, {}, {}};
  for (const Category* c : head_categories(taxonomy)) {
    auto vectors = embed_for_classification(*encoder, c->prototypes);
    if (!vectors) return std::move(vectors).take_error();
    computed.categories.push_back(c->id);
    computed.centroids.push_back(centroid_of(*vectors));
  }
  // The file is written only after every category has been embedded; an embedding error returns
  // above and leaves any existing cache untouched.
  write_cache_file(cache_path, render_head_cache(computed));
  return std::make_unique<EncoderTextHead>(std::move(encoder.value()), std::move(computed.categories),
                                           std::move(computed.centroids));
}

}  // namespace fenx
