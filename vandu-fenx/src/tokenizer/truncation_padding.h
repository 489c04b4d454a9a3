#pragma once
// Cutting encodings to a maximum length and padding them to a common one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encoding.h"
#include "json.h"
#include "util/result.h"

namespace fenx::tok {

enum class TruncationStrategy { longest_first, only_first, only_second };
enum class Side { right, left };

struct TruncationOptions {
  // Counts the special tokens the post-processor adds.
  size_t max_length = 512;
  TruncationStrategy strategy = TruncationStrategy::longest_first;
  // Right cuts tokens at the end, left at the start.
  Side direction = Side::right;
  // Tokens an overflowing window would share with the previous one; overflow
  // windows are not produced, so only its check against max_length matters.
  size_t stride = 0;
};

struct PaddingOptions {
  // Pad every encoding to this length; nullopt pads to the longest of the batch.
  std::optional<size_t> fixed_length;
  Side direction = Side::right;
  // When above 0, the padded length is rounded up to a multiple of it.
  size_t pad_to_multiple_of = 0;
  uint32_t pad_id = 0;
  uint32_t pad_type_id = 0;
  std::string pad_token = "[PAD]";
};

// Cuts a (and b, for a pair) so that together they hold at most max_length tokens.
Status truncate_encodings(Encoding& a, Encoding* b, size_t max_length, const TruncationOptions& options);
void pad_encodings(std::vector<Encoding>& batch, const PaddingOptions& options);

// The "truncation" and "padding" members of a tokenizer file; null gives nullopt.
Result<std::optional<TruncationOptions>> truncation_from_json(const JsonValue& v);
Result<std::optional<PaddingOptions>> padding_from_json(const JsonValue& v);

}  // namespace fenx::tok
