/*
 * Embeds prompt texts with the image model's separate text tower. embed_with_text_tower checks
 * that the tower file exists, builds a session and checks its tensors, then loads the tokenizer
 * listed last in the image model's spec. That tokenizer is set to truncate and pad every text to
 * exactly kClipContextTokens tokens. The ids go in as one batch of shape [texts,
 * kClipContextTokens]. The output is checked, cut to one row per text, and each row is scaled to
 * unit length.
 */
#include "stage_b/image/text_tower.h"

#include <algorithm>

#include "models/encoder_tensors.h"
#include "models/inference_session.h"
#include "models/registry.h"
#include "models/tensor_needs.h"
#include "platform/files.h"
#include "tokenizer/tokenizer.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

// The tower's tokenizer pads with "!", whose id is 0.
constexpr uint32_t kTextTowerPadId = 0;
constexpr const char* kTextTowerPadToken = "!";
constexpr std::string_view kTowerIdsInput = "input_ids";
constexpr std::string_view kTowerOutput = "text_embeds";
constexpr std::string_view kStageName = "the image stage's text tower";
constexpr std::string_view kUnexpectedShape = "unexpected text embed shape";

// The advice names what really asks for the tower: the user's taxonomy, or
// the built-in one when this build carries no baked prompt bank.
std::string absent_message(const fs::path& models_dir) {
  // Passing ec keeps a filesystem error from throwing; such an error counts as the user taxonomy
  // being absent, so the second message is given.
  std::error_code ec;
  if (fs::exists(models_dir / kUserTaxonomyFile, ec))
    return std::string(kTextTowerFile) +
           " is absent. It ships only for custom taxonomies; run `fenx models download` after overriding "
           "taxonomy.json";
  return std::string(kTextTowerFile) +
         " is absent. This build has no baked prompt bank, so the built-in taxonomy's image prompts are "
         "embedded once with it; run `fenx models download`";
}

Result<tok::Tokenizer> load_tower_tokenizer(const fs::path& path) {
  auto tokenizer = tok::Tokenizer::from_file(path.string());
  if (!tokenizer) return make_error("load " + display_path(path) + ": " + tokenizer.error());
  tok::TruncationOptions truncation;
  // Truncation plus fixed-length padding make every encoding exactly kClipContextTokens ids, the
  // width check_tower_tensors demands.
  truncation.max_length = kClipContextTokens;
  truncation.strategy = tok::TruncationStrategy::longest_first;
  truncation.direction = tok::Side::right;
  truncation.stride = 0;
  if (Status set = tokenizer->set_truncation(truncation); !set) return std::move(set).take_error();
  tok::PaddingOptions padding;
  padding.fixed_length = kClipContextTokens;
  padding.direction = tok::Side::right;
  padding.pad_id = kTextTowerPadId;
  padding.pad_token = kTextTowerPadToken;
  tokenizer->set_padding(padding);
  return tokenizer;
}

// Token ids [texts, 77] in; one embedding row per text out, read by
// position unless the tower names its output "text_embeds".
Result<std::string> check_tower_tensors(const InferenceSession& session) {
  // The batch dimension is free and the token dimension is fixed at kClipContextTokens.
  const TensorNeed ids{id_elements(), {-1, static_cast<int64_t>(kClipContextTokens)}};
  if (Status fits = check_input(session, kTowerIdsInput, ids, kStageName); !fits)
    return std::move(fits).take_error();
  auto output =
      choose_output(session, kTowerOutput, TensorNeed{float_elements(), {-1, -1}, true}, kStageName);
  // Output errors are prefixed with kUnexpectedShape, so they read like the shape errors raised
  // after the run.
  if (!output) return make_error(std::string(kUnexpectedShape) + ": " + output.error());
  return output;
}

}  // namespace

// Scales whole runs of dim values in place. A trailing run shorter than dim is left untouched, and
// dim 0 changes nothing. For example, 10 values with dim 4 scale values 0 to 3 and 4 to 7 and
// leave 8 and 9.
void scale_rows_to_unit_length(std::vector<float>& values, size_t dim) {
  if (dim == 0) return;
  // One scratch row is reused for every run, since scale_to_unit_length works on a Vector.
  Vector row(dim);
  for (auto start = values.begin(); values.end() - start >= static_cast<ptrdiff_t>(dim);
       start += static_cast<ptrdiff_t>(dim)) {
    std::copy_n(start, dim, row.begin());
    scale_to_unit_length(row);
    std::copy(row.begin(), row.end(), start);
  }
}

Result<PromptEmbeddings> embed_with_text_tower(const fs::path& models_dir,
                                               const std::vector<std::string>& texts) {
  const fs::path model_path = models_dir / kTextTowerFile;
  std::error_code ec;
  // Existence is checked first, so a missing tower gives the advice message rather than a
  // session-building error.
  if (!fs::exists(model_path, ec)) return make_error(absent_message(models_dir));
  auto session = build_session(model_path, kImageSessionThreads);
  if (!session) return std::move(session).take_error();
  auto output = check_tower_tensors(*session);
  if (!output) return std::move(output).take_error();
  // The tokenizer is always the image model's last listed file, whichever model the folder holds.
  auto tokenizer = load_tower_tokenizer(models_dir / model_spec(kImageModel).files.back().name);
  if (!tokenizer) return std::move(tokenizer).take_error();
  auto encodings = tokenizer->encode_batch(texts);
  if (!encodings) return make_error("tokenize: " + encodings.error());

  const size_t rows = texts.size();
  // Zero-filled, so any cell an encoding leaves short holds 0, the pad id.
  std::vector<int64_t> ids(rows * kClipContextTokens, 0);
  for (size_t row = 0; row < rows; ++row) {
    const auto& row_ids = (*encodings)[row].ids;
    // count caps the copy, so an encoding longer than the context cannot run into the next row.
    const size_t count = std::min(row_ids.size(), kClipContextTokens);
    std::copy_n(row_ids.begin(), count, ids.begin() + static_cast<ptrdiff_t>(row * kClipContextTokens));
  }
  // A single run embeds every text; only the chosen output is requested, so front() is that
  // output.
  auto outputs = session->run(
      {InputTensor::i64(std::string(kTowerIdsInput),
                        {static_cast<int64_t>(rows), static_cast<int64_t>(kClipContextTokens)}, ids)},
      {*output});
  if (!outputs) return std::move(outputs).take_error();
  auto embeds = read_float_tensor(outputs->front());
  if (!embeds) return std::move(embeds).take_error();
  // shape[1] is the row width; a missing or non-positive width fails.
  if (embeds->shape.size() < 2 || embeds->shape[1] <= 0) return make_error("unexpected text embed shape");

  PromptEmbeddings result;
  result.dim = static_cast<uint64_t>(embeds->shape[1]);
  // A tower that answers fewer rows than it was given would leave prompts
  // without embeddings.
  if (embeds->data.size() < rows * result.dim) return make_error("unexpected text embed shape");
  // Only rows times dim values are kept, dropping any extra values the tower returns.
  result.values.assign(embeds->data.begin(),
                       embeds->data.begin() + static_cast<ptrdiff_t>(rows * result.dim));
  // Rows are rescaled here, so the caller and the cache file always get unit rows.
  scale_rows_to_unit_length(result.values, result.dim);
  return result;
}

}  // namespace fenx
