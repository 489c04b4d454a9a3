#pragma once
// Loads a tokenizer JSON file (model, normalizer, pre-tokenizer,
// post-processor, decoder, added tokens, truncation and padding) and encodes
// text into token ids exactly as the file describes. A loaded Tokenizer is
// read-only while encoding: one object may serve many threads at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tokenizer/encoding.h"
#include "tokenizer/truncation_padding.h"
#include "util/result.h"

namespace fenx::tok {

struct EncodeOptions {
  // Lets the post-processor add the model's special tokens ([CLS], <bos>...).
  bool add_special_tokens = true;
  // Turns texts of added tokens found in the input ("<|im_start|>") into
  // their ids. Off, such text is encoded like any other text.
  bool match_added_tokens = true;
};

// A part of one input. Segments are joined into one text; added tokens are
// matched only inside segments that allow it, so untrusted text placed
// between trusted markup cannot produce control tokens.
struct TextSegment {
  std::string_view text;
  bool match_added_tokens = true;
};

class Tokenizer {
 public:
  static Result<Tokenizer> from_file(const std::string& path);
  static Result<Tokenizer> from_json(std::string json);

  Tokenizer(Tokenizer&&) noexcept;
  Tokenizer& operator=(Tokenizer&&) noexcept;
  ~Tokenizer();

  // nullopt turns truncation off. Refused when the stride leaves no room.
  Status set_truncation(std::optional<TruncationOptions> options);
  void set_padding(std::optional<PaddingOptions> options);
  const std::optional<TruncationOptions>& truncation() const;
  const std::optional<PaddingOptions>& padding() const;

  // Input that is not valid UTF-8 is read with U+FFFD in place of each bad sequence.
  Result<Encoding> encode(std::string_view text, const EncodeOptions& options = {}) const;
  Result<Encoding> encode_pair(std::string_view first, std::string_view second,
                               const EncodeOptions& options = {}) const;
  // options.match_added_tokens applies on top of each segment's own switch.
  Result<Encoding> encode_segments(const std::vector<TextSegment>& segments,
                                   const EncodeOptions& options = {}) const;
  // Encodes on worker threads; padding (when set) brings all to one length.
  // The first failure, in input order, is returned.
  Result<std::vector<Encoding>> encode_batch(const std::vector<std::string>& texts,
                                             const EncodeOptions& options = {}) const;

  // Ids the tokenizer does not know are left out.
  Result<std::string> decode(const std::vector<uint32_t>& ids, bool skip_special_tokens = false) const;

  std::optional<uint32_t> token_to_id(std::string_view token) const;
  std::optional<std::string> id_to_token(uint32_t id) const;
  // Model vocabulary and added tokens together: one more than the highest id.
  size_t vocab_size() const;
  // Special tokens the post-processor adds to one sequence, or to a pair.
  size_t added_special_tokens(bool pair) const;

 private:
  struct Parts;
  explicit Tokenizer(std::unique_ptr<Parts> parts);
  Result<Encoding> encode_sequence(const std::vector<TextSegment>& segments, bool match) const;
  Result<Encoding> finish(std::vector<Encoding> parts, bool add_special_tokens) const;
  std::unique_ptr<Parts> parts_;
};

}  // namespace fenx::tok
