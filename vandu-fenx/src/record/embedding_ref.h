#pragma once
// An item's vector as the record carries it: a content-derived reference that
// names the vector, and the raw numbers only when they are asked for.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/record.h"

namespace fenx {

// "vec:" + the BLAKE3 hex digest of the elements as little-endian IEEE 754
// single-precision bytes, in order.
std::string vector_ref(const std::vector<float>& vector);

// The reference is always set, so it identifies the vector whether or not the
// vector itself is included (`include_vectors`).
Embedding make_embedding(std::string_view model, const std::vector<float>& vector, bool include_vectors);

// As make_embedding; the chunk vectors are kept only with `include_vectors`
// and when there is at least one.
Embedding make_text_embedding(std::string_view model, const std::vector<float>& vector,
                              const std::optional<std::vector<std::vector<float>>>& chunks,
                              bool include_vectors);

}  // namespace fenx
