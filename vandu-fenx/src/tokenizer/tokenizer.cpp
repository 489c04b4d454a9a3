/*
 * Builds a tokenizer from a JSON document and runs encoding and decoding through its components.
 * from_json makes each component in turn, prefixing any error with the member's name, and keeps
 * them in a Parts object behind one pointer. Encoding flows from encode_sequence (added-token
 * matching, normalization, pre-tokenization, model) to finish (truncation, post-processing,
 * joining sequences) and then to optional padding. Decoding maps ids back through the added tokens
 * and the model, then through the decoder.
 */
#include "tokenizer.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <thread>

#include "tokenizer/added_tokens.h"
#include "tokenizer/decoders.h"
#include "tokenizer/json.h"
#include "tokenizer/model.h"
#include "tokenizer/normalizers.h"
#include "tokenizer/post_processors.h"
#include "tokenizer/pre_tokenizers.h"
#include "tokenizer/unicode_chars.h"

namespace fenx::tok {

// The normalizer, pre-tokenizer, post-processor and decoder are checked for null before use; the
// model is dereferenced without a check.
struct Tokenizer::Parts {
  std::unique_ptr<Normalizer> normalizer;
  std::unique_ptr<PreTokenizer> pre_tokenizer;
  std::unique_ptr<Model> model;
  std::unique_ptr<PostProcessor> post_processor;
  std::unique_ptr<Decoder> decoder;
  AddedVocabulary added;
  std::optional<TruncationOptions> truncation;
  std::optional<PaddingOptions> padding;
};

namespace {
// A stretch of the input: either text still to encode or a matched added token.
struct Piece {
  std::string text;
  // -1 marks a text piece; otherwise this holds the matched added token's id and text stays empty.
  int64_t added_id = -1;
  // False when part of the text came from a segment that forbids added tokens.
  bool may_match = true;
};

// Joins text onto a trailing text piece instead of starting a new one, so neighbouring segments
// form one piece that may match only if every joined part may. Empty text adds nothing.
void append_text(std::vector<Piece>& pieces, std::string_view text, bool may_match) {
  if (text.empty()) return;
  if (!pieces.empty() && pieces.back().added_id < 0) {
    pieces.back().text.append(text);
    pieces.back().may_match &= may_match;
    return;
  }
  pieces.push_back({std::string(text), -1, may_match});
}

// Cuts text at the matcher's hits into text pieces and id pieces. With matching off or an empty
// matcher, the result is one text piece, or none for empty text. The substr lengths rely on hits
// coming in order without overlap.
std::vector<Piece> split_by_added(std::string_view text, const AddedTokenMatcher& matcher, bool may_match) {
  std::vector<Piece> out;
  size_t last = 0;
  if (may_match && !matcher.empty()) {
    for (const AddedMatch& m : matcher.find(text)) {
      append_text(out, text.substr(last, m.begin - last), may_match);
      out.push_back({"", m.id, true});
      last = m.end;
    }
  }
  append_text(out, text.substr(last), may_match);
  return out;
}

const JsonValue& member_or_null(const JsonValue& root, std::string_view key) {
  // A static null keeps the returned reference valid when the key is absent.
  static const JsonValue kNull;
  const JsonValue* v = root.find(key);
  return v ? *v : kNull;
}

// Lets the prefix of a component's error say which part of the file failed.
template <class T>
Result<T> in_part(Result<T> r, const char* part) {
  if (r) return r;
  return make_error(std::string(part) + ": " + r.error());
}
}  // namespace

Tokenizer::Tokenizer(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
Tokenizer::Tokenizer(Tokenizer&&) noexcept = default;
Tokenizer& Tokenizer::operator=(Tokenizer&&) noexcept = default;
Tokenizer::~Tokenizer() = default;

Result<Tokenizer> Tokenizer::from_file(const std::string& path) {
  // Opening at the end lets tellg give the file size before seeking back to read it all.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return make_error("cannot open the file");
  std::streamoff size = in.tellg();
  if (size < 0) return make_error("cannot read the file");
  std::string text(static_cast<size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(text.data(), size)) return make_error("cannot read the file");
  return from_json(std::move(text));
}

Result<Tokenizer> Tokenizer::from_json(std::string json) {
  auto doc = JsonDocument::parse(std::move(json));
  if (!doc) return make_error("not a tokenizer JSON file: " + doc.error());
  const JsonValue& root = (*doc)->root();
  // Only "model" is required; every other absent member reaches its factory as null.
  if (!root.is_object() || !root.find("model"))
    return make_error("not a tokenizer JSON file: it has no \"model\" object");
  auto parts = std::make_unique<Parts>();

  auto normalizer = in_part(make_normalizer(member_or_null(root, "normalizer")), "normalizer");
  if (!normalizer) return std::move(normalizer).take_error();
  parts->normalizer = std::move(*normalizer);
  auto pre = in_part(make_pre_tokenizer(member_or_null(root, "pre_tokenizer")), "pre_tokenizer");
  if (!pre) return std::move(pre).take_error();
  parts->pre_tokenizer = std::move(*pre);
  auto model = in_part(make_model(member_or_null(root, "model")), "model");
  if (!model) return std::move(model).take_error();
  parts->model = std::move(*model);
  auto post = in_part(make_post_processor(member_or_null(root, "post_processor")), "post_processor");
  if (!post) return std::move(post).take_error();
  parts->post_processor = std::move(*post);
  auto decoder = in_part(make_decoder(member_or_null(root, "decoder")), "decoder");
  if (!decoder) return std::move(decoder).take_error();
  parts->decoder = std::move(*decoder);
  // Built after the normalizer because it takes the normalizer's pointer.
  auto added =
      in_part(AddedVocabulary::from_json(member_or_null(root, "added_tokens"), parts->normalizer.get()),
              "added_tokens");
  if (!added) return std::move(added).take_error();
  parts->added = std::move(*added);
  // Parsed here but stored only through set_truncation after construction, so the stride check,
  // which needs the post-processor's special-token count, also applies to the file's own values.
  auto truncation = in_part(truncation_from_json(member_or_null(root, "truncation")), "truncation");
  if (!truncation) return std::move(truncation).take_error();
  auto padding = in_part(padding_from_json(member_or_null(root, "padding")), "padding");
  if (!padding) return std::move(padding).take_error();
  parts->padding = *padding;

  Tokenizer t(std::move(parts));
  if (auto st = t.set_truncation(*truncation); !st) return make_error("truncation: " + st.error());
  return t;
}

Status Tokenizer::set_truncation(std::optional<TruncationOptions> options) {
  if (options) {
    size_t specials = added_special_tokens(false);
    // The room is max_length minus the single-sequence specials, floored at zero. Example: 512
    // with 2 specials leaves 510, so the stride must be under 510; with max_length 2 and 2
    // specials, every stride is refused.
    size_t room = options->max_length > specials ? options->max_length - specials : 0;
    if (options->stride >= room)
      return make_error("truncation stride " + std::to_string(options->stride) +
                        " must be less than the room left for text, " + std::to_string(room) + " tokens (" +
                        std::to_string(options->max_length) + " minus " + std::to_string(specials) +
                        " special tokens)");
  }
  parts_->truncation = options;
  return {};
}

void Tokenizer::set_padding(std::optional<PaddingOptions> options) { parts_->padding = std::move(options); }
const std::optional<TruncationOptions>& Tokenizer::truncation() const { return parts_->truncation; }
const std::optional<PaddingOptions>& Tokenizer::padding() const { return parts_->padding; }

size_t Tokenizer::added_special_tokens(bool pair) const {
  return parts_->post_processor ? parts_->post_processor->added_tokens(pair) : 0;
}

Result<Encoding> Tokenizer::encode_sequence(const std::vector<TextSegment>& segments, bool match) const {
  const Parts& p = *parts_;
  std::vector<Piece> raw;
  for (const TextSegment& s : segments) {
    std::string text = repair_utf8(s.text);
    // Matching happens only when both the call and the segment allow it. Text pieces go through
    // append_text, so text from adjacent segments merges and keeps matching only if all of them
    // allowed it.
    for (Piece& piece : split_by_added(text, p.added.raw_matcher(), match && s.match_added_tokens)) {
      if (piece.added_id >= 0) {
        raw.push_back(std::move(piece));
      } else {
        append_text(raw, piece.text, piece.may_match);
      }
    }
  }
  Encoding out;
  std::vector<Word> words;
  for (size_t k = 0; k < raw.size(); ++k) {
    Piece& piece = raw[k];
    if (piece.added_id >= 0) {
      // Added tokens skip normalization, pre-tokenization and the model.
      out.push(static_cast<uint32_t>(piece.added_id), 0, false);
      continue;
    }
    if (p.normalizer) p.normalizer->normalize(piece.text);
    // Added tokens are searched again in the normalized text, still only where the raw piece
    // allowed matching.
    std::vector<Piece> normalized = split_by_added(piece.text, p.added.normalized_matcher(), piece.may_match);
    for (size_t n = 0; n < normalized.size(); ++n) {
      const Piece& part = normalized[n];
      if (part.added_id >= 0) {
        out.push(static_cast<uint32_t>(part.added_id), 0, false);
        continue;
      }
      words.clear();
      // Only text at the very start of the input counts as the first word.
      words.push_back({part.text, k == 0 && n == 0});
      if (p.pre_tokenizer) p.pre_tokenizer->pre_tokenize(words);
      for (const Word& w : words) {
        if (w.text.empty()) continue;
        // The model appends to out.ids; the other three arrays then grow to the same length with
        // type 0, attention 1 and not special.
        if (auto st = p.model->tokenize(w.text, out.ids); !st) return std::move(st).take_error();
        out.type_ids.resize(out.ids.size(), 0);
        out.attention_mask.resize(out.ids.size(), 1);
        out.special_tokens_mask.resize(out.ids.size(), 0);
      }
    }
  }
  return out;
}

Result<Encoding> Tokenizer::finish(std::vector<Encoding> parts, bool add_special_tokens) const {
  const Parts& p = *parts_;
  // The budget reserves room for special tokens only when they will be added. Example: max_length
  // 512 with 3 pair specials leaves 509 for both sequences together.
  if (p.truncation) {
    size_t max_length = p.truncation->max_length;
    if (add_special_tokens) {
      size_t specials = added_special_tokens(parts.size() > 1);
      max_length = max_length > specials ? max_length - specials : 0;
    }
    Encoding* second = parts.size() > 1 ? &parts[1] : nullptr;
    if (auto st = truncate_encodings(parts[0], second, max_length, *p.truncation); !st)
      return std::move(st).take_error();
  }
  if (p.post_processor) {
    p.post_processor->process(parts, add_special_tokens);
  } else {
    mark_second_sequence(parts);
  }
  // Sequences are joined in order onto the first one after post-processing.
  Encoding out = std::move(parts[0]);
  for (size_t k = 1; k < parts.size(); ++k) out.append(parts[k]);
  return out;
}

Result<Encoding> Tokenizer::encode_segments(const std::vector<TextSegment>& segments,
                                            const EncodeOptions& options) const {
  auto seq = encode_sequence(segments, options.match_added_tokens);
  if (!seq) return std::move(seq).take_error();
  std::vector<Encoding> parts;
  parts.push_back(std::move(*seq));
  auto out = finish(std::move(parts), options.add_special_tokens);
  if (!out) return out;
  // pad_encodings takes a batch, so the single result is wrapped. Without a fixed length it pads
  // only to its own length, rounded to any multiple.
  if (parts_->padding) {
    std::vector<Encoding> one;
    one.push_back(std::move(*out));
    pad_encodings(one, *parts_->padding);
    return std::move(one[0]);
  }
  return out;
}

Result<Encoding> Tokenizer::encode(std::string_view text, const EncodeOptions& options) const {
  return encode_segments({TextSegment{text, true}}, options);
}

Result<Encoding> Tokenizer::encode_pair(std::string_view first, std::string_view second,
                                        const EncodeOptions& options) const {
  std::vector<Encoding> parts;
  // Each text is encoded separately with segment matching allowed, then both are truncated
  // together in finish.
  for (std::string_view text : {first, second}) {
    auto seq = encode_sequence({TextSegment{text, true}}, options.match_added_tokens);
    if (!seq) return std::move(seq).take_error();
    parts.push_back(std::move(*seq));
  }
  auto out = finish(std::move(parts), options.add_special_tokens);
  if (!out) return out;
  if (parts_->padding) {
    std::vector<Encoding> one;
    one.push_back(std::move(*out));
    pad_encodings(one, *parts_->padding);
    return std::move(one[0]);
  }
  return out;
}

Result<std::vector<Encoding>> Tokenizer::encode_batch(const std::vector<std::string>& texts,
                                                      const EncodeOptions& options) const {
  // There is one slot per input, empty until filled. Each index comes from the atomic counter, so
  // only one thread writes each slot.
  std::vector<std::optional<Result<Encoding>>> results(texts.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    // next++ hands out each index exactly once across all workers.
    for (size_t i = next++; i < texts.size(); i = next++) {
      auto seq = encode_sequence({TextSegment{texts[i], true}}, options.match_added_tokens);
      if (!seq) {
        results[i].emplace(std::move(seq).take_error());
        continue;
      }
      std::vector<Encoding> parts;
      parts.push_back(std::move(*seq));
      results[i].emplace(finish(std::move(parts), options.add_special_tokens));
    }
  };
  // hardware_concurrency may return 0, hence the floor of 1. Example: 8 cores and 3 texts give 3
  // workers, 2 new threads plus the calling thread. An empty batch runs work here and it does
  // nothing.
  size_t workers = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), texts.size());
  if (workers <= 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    try {
      for (size_t w = 1; w < workers; ++w) pool.emplace_back(work);
    } catch (const std::system_error&) {
      // Fewer threads than asked for: the ones started and this one share the work.
    }
    // The calling thread works too, and every started thread is joined before the results are
    // read.
    work();
    for (auto& t : pool) t.join();
  }
  std::vector<Encoding> out;
  out.reserve(texts.size());
  for (auto& r : results) {
    // Every slot is filled by now, because the workers together drive the counter past the last
    // index.
    if (!*r) return std::move(*r).take_error();
    out.push_back(std::move(r->value()));
  }
  // Padding across the whole batch, so without a fixed length every encoding grows to the longest
  // one.
  if (parts_->padding) pad_encodings(out, *parts_->padding);
  return out;
}

Result<std::string> Tokenizer::decode(const std::vector<uint32_t>& ids, bool skip_special_tokens) const {
  const Parts& p = *parts_;
  std::vector<std::string> tokens;
  tokens.reserve(ids.size());
  for (uint32_t id : ids) {
    // An added token wins over the model vocabulary for the same id.
    if (const AddedToken* a = p.added.by_id(id)) {
      if (skip_special_tokens && a->special) continue;
      tokens.push_back(a->content);
    } else if (auto t = p.model->id_to_token(id)) {
      tokens.emplace_back(*t);
    }
  }
  std::string out;
  if (p.decoder) {
    p.decoder->decode_chain(tokens);
    for (const auto& t : tokens) out += t;
  } else {
    // Without a decoder, tokens are joined with single spaces.
    for (size_t k = 0; k < tokens.size(); ++k) {
      if (k) out += ' ';
      out += tokens[k];
    }
  }
  return out;
}

std::optional<uint32_t> Tokenizer::token_to_id(std::string_view token) const {
  // Added tokens are looked up before the model vocabulary.
  if (const AddedToken* a = parts_->added.by_content(token)) return a->id;
  return parts_->model->token_to_id(token);
}

std::optional<std::string> Tokenizer::id_to_token(uint32_t id) const {
  if (const AddedToken* a = parts_->added.by_id(id)) return a->content;
  if (auto t = parts_->model->id_to_token(id)) return std::string(*t);
  return std::nullopt;
}

size_t Tokenizer::vocab_size() const {
  size_t n = parts_->model->vocab_size();
  // Counts upward from the model size while each next id is an added token. Example: a model of
  // 100 ids with added ids 100 and 101 gives 102.
  for (uint32_t id = static_cast<uint32_t>(n);; ++id) {
    if (!parts_->added.by_id(id)) break;
    n = id + 1;
  }
  return n;
}

}  // namespace fenx::tok
