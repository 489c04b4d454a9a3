#pragma once
// Greedy scoring of the decoder's logits (float16 as the registry's export
// declares them, or float32): only the last row is read, each half value
// converted as it is read; no probabilities are formed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "util/result.h"

namespace fenx {

// Where the last row of a [1, N, V] logits tensor lies in its values.
struct LogitsRow {
  size_t offset = 0;
  size_t width = 0;
};

// "[1, 7]": dimensions in brackets, separated by comma and blank.
std::string shape_text(const std::vector<int64_t>& shape);

// The last row of logits of that shape holding `count` values; a shape
// without exactly three dimensions is "unexpected logits shape {}".
Result<LogitsRow> last_logits_row(const std::vector<int64_t>& shape, size_t count);

// Index of the highest value. Ties keep the lowest index and a NaN never
// wins; with no value above minus infinity the answer is 0.
uint32_t pick_greedy_token(const uint16_t* logits, size_t width);
// The same over float32 logits.
uint32_t pick_greedy_token(const float* logits, size_t width);

}  // namespace fenx
