/*
 * Loads a sentence-embedding model with its tokenizer and turns texts into unit vectors. At load,
 * the model's inputs and outputs are checked once and the output to read is stored in the
 * TextEncoder. Every embed call prepares its texts, adds the prefix for its purpose, and goes
 * through embed_batch: one tokenisation of the whole batch, then one model run. After that comes
 * pooling to one row per text, then scaling to unit length.
 */
#include "stage_b/text/text_encoder.h"

#include <utility>

#include "models/encoder_tensors.h"
#include "models/onnx_runtime.h"
#include "models/tensor_needs.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

// Texts longer than this many bytes are cut before tokenising.
constexpr size_t kMaxTextBytes = 8'000;
// Token limit of both models, special tokens included.
constexpr size_t kMaxTokens = 512;
// Every session of the text model runs on this many intra-op threads.
constexpr uint64_t kEncoderThreads = 2;
// The preferred model's vectors keep this many leading values.
constexpr size_t kGemmaDim = 256;
// Width of every vector from any model that is not the preferred one.
constexpr uint32_t kOtherDim = 384;

constexpr std::string_view kGemmaOutput = "sentence_embedding";
// The other model's hidden states are read by position; an export that
// names them so is read by name, whatever it lists first.
constexpr std::string_view kHiddenStateOutput = "last_hidden_state";
constexpr std::string_view kTokenTypesInput = "token_type_ids";
constexpr std::string_view kIdInputs[] = {"input_ids", "attention_mask"};
constexpr std::string_view kStageName = "the text stage";

// Token ids in, [batch, tokens]; sentence rows [batch, width] or hidden
// states [batch, tokens, width] out, as floats of either width.
const TensorNeed kIdsNeed{id_elements(), {-1, -1}};
const TensorNeed kSentenceNeed{float_elements(), {-1, -1}};
const TensorNeed kHiddenNeed{float_elements(), {-1, -1, -1}};

// The declared inputs and the pooled output, checked once; the name of the
// output to read.
Result<std::string> check_encoder_tensors(const InferenceSession& session, bool gemma, bool token_types) {
  for (std::string_view input : kIdInputs)
    if (Status fits = check_input(session, input, kIdsNeed, kStageName); !fits)
      return std::move(fits).take_error();
  if (token_types)
    if (Status fits = check_input(session, kTokenTypesInput, kIdsNeed, kStageName); !fits)
      return std::move(fits).take_error();
  if (gemma) {
    if (Status fits = check_output(session, kGemmaOutput, kSentenceNeed, kStageName); !fits)
      return make_error("unexpected gemma embedding shape: " + fits.error());
    return std::string(kGemmaOutput);
  }
  return choose_output(session, kHiddenStateOutput, kHiddenNeed, kStageName);
}

struct Prefixes {
  std::string_view gemma;
  std::string_view other;  // empty: the text goes in unchanged
};
// Under the other model, documents and classification inputs go in without a prefix; only queries
// get an instruction.
constexpr Prefixes kDocumentPrefix{"title: none | text: ", ""};
constexpr Prefixes kClassificationPrefix{"task: classification | query: ", ""};
constexpr Prefixes kQueryPrefix{"task: search result | query: ",
                                "Represent this sentence for searching relevant passages: "};

// The prefix is added after prepare_text, so trimming and the 8,000-byte cut apply to the caller's
// text alone and never shorten the prefix.
std::string with_prefix(const TextEncoder& encoder, const Prefixes& prefixes, std::string_view text) {
  std::string prepared = prepare_text(text);
  std::string_view prefix = encoder.gemma ? prefixes.gemma : prefixes.other;
  return std::string(prefix) + prepared;
}

Result<std::vector<Vector>> embed_prefixed(TextEncoder& encoder, const Prefixes& prefixes,
                                           const std::vector<std::string>& texts) {
  if (texts.empty()) return std::vector<Vector>{};
  std::vector<std::string> inputs;
  inputs.reserve(texts.size());
  for (const std::string& text : texts) inputs.push_back(with_prefix(encoder, prefixes, text));
  return embed_batch(encoder, inputs);
}

}  // namespace

Result<TextEncoder> load_text_encoder(const std::filesystem::path& models_folder, const ModelSpec& spec) {
  if (auto failed = onnxruntime_error(models_folder)) return make_error(*failed);
  if (spec.files.empty()) return make_error("model " + spec.name + " lists no files");
  // Only a spec whose name equals kTextModel takes the gemma path: its prefixes, its sentence
  // output and a 256-wide vector.
  const bool gemma = spec.name == kTextModel;

  auto session = build_session(models_folder / spec.files.front().name, kEncoderThreads);
  if (!session) return std::move(session).take_error();

  // The first listed file is the model and the last is the tokenizer.
  const std::string tokenizer_path = (models_folder / spec.files.back().name).string();
  auto tokenizer = tok::Tokenizer::from_file(tokenizer_path);
  if (!tokenizer) return make_error("load " + tokenizer_path + ": " + tokenizer.error());
  tok::TruncationOptions truncation;
  truncation.max_length = kMaxTokens;
  truncation.strategy = tok::TruncationStrategy::longest_first;
  truncation.direction = tok::Side::right;
  // Long inputs lose tokens from the right end, down to 512 tokens including special tokens, with
  // no overlapping stride.
  truncation.stride = 0;
  if (Status s = tokenizer->set_truncation(truncation); !s) return std::move(s).take_error();

  // Whether the session declares token_type_ids decides both the check below and, through
  // takes_token_types, whether encoder_inputs supplies that tensor.
  const bool takes_token_types = session->input(kTokenTypesInput) != nullptr;
  auto output = check_encoder_tensors(*session, gemma, takes_token_types);
  if (!output) return std::move(output).take_error();

  return TextEncoder{std::move(tokenizer.value()),
                     std::move(session.value()),
                     spec.id,
                     gemma ? static_cast<uint32_t>(kGemmaDim) : kOtherDim,
                     gemma,
                     takes_token_types,
                     std::move(*output)};
}

Result<TextEncoder> load_preferred_text_encoder(const std::filesystem::path& models_folder) {
  return load_text_encoder(models_folder, text_model_spec(models_folder));
}

Result<QueryEncoder> load_query_encoder(const std::filesystem::path& models_folder) {
  auto encoder = load_preferred_text_encoder(models_folder);
  if (!encoder) return std::move(encoder).take_error();
  // Copied before the move below, which would leave encoder->model unspecified.
  std::string model = encoder->model;
  return QueryEncoder{std::move(encoder.value()), std::move(model)};
}

std::string prepare_text(std::string_view text) {
  std::string_view trimmed = trim_unicode_space(text);
  // Example: a three-byte character on bytes 7,999 to 8,001 puts a continuation byte at 8,000. The
  // loop backs off to 7,999, so the cut keeps 7,999 bytes and drops the whole character.
  if (trimmed.size() > kMaxTextBytes) {
    size_t end = kMaxTextBytes;
    // Back off to the start of the character that byte kMaxTextBytes falls in.
    while (end > 0 && (static_cast<unsigned char>(trimmed[end]) & 0xC0) == 0x80) --end;
    trimmed = trimmed.substr(0, end);
  }
  return std::string(trimmed);
}

Result<std::vector<Vector>> embed_documents(TextEncoder& encoder, const std::vector<std::string>& texts) {
  return embed_prefixed(encoder, kDocumentPrefix, texts);
}

Result<std::vector<Vector>> embed_for_classification(TextEncoder& encoder,
                                                     const std::vector<std::string>& texts) {
  return embed_prefixed(encoder, kClassificationPrefix, texts);
}

Result<Vector> embed_query_with_prefix(TextEncoder& encoder, std::string_view text) {
  // The batch holds one text, so its first vector is the query's.
  auto vectors = embed_batch(encoder, {with_prefix(encoder, kQueryPrefix, text)});
  if (!vectors) return std::move(vectors).take_error();
  return std::move(vectors->front());
}

Result<Vector> embed_query(QueryEncoder& encoder, std::string_view text) {
  return embed_query_with_prefix(encoder.encoder, text);
}

Result<std::vector<Vector>> embed_batch(TextEncoder& encoder, const std::vector<std::string>& texts) {
  // An empty batch returns no vectors without touching the tokenizer or the session.
  if (texts.empty()) return std::vector<Vector>{};
  auto encodings = encoder.tokenizer.encode_batch(texts, tok::EncodeOptions{});
  if (!encodings) return make_error("tokenize: " + encodings.error());
  // The encodings are packed into one batch; its row count is the batch size used by pooling
  // below.
  const TokenBatch batch = pack_token_batch(*encodings);
  const std::vector<InputTensor> inputs = encoder_inputs(batch, encoder.takes_token_types);

  // Only the output chosen at load is requested, so the first output returned is that one.
  auto outputs = encoder.session.run(inputs, {encoder.output});
  if (!outputs) return std::move(outputs).take_error();
  auto tensor = read_float_tensor(outputs->front());
  if (!tensor) return std::move(tensor).take_error();
  // Gemma rows keep their first 256 values; the other model's vectors come from its hidden states
  // through pool_first_token.
  Result<std::vector<Vector>> vectors = encoder.gemma ? pool_sentence_rows(*tensor, batch.rows, kGemmaDim)
                                                      : pool_first_token(*tensor, batch.rows);
  if (!vectors) return vectors;
  // Scaling comes after pooling because cutting a gemma row to 256 values shortens it. Rescaling
  // keeps every dot product between vectors a cosine.
  for (Vector& v : *vectors) scale_to_unit_length(v);
  return vectors;
}

}  // namespace fenx
