#pragma once
// One run of the vision-language decoder: its three fixed inputs, the 48
// past tensors of the cache (handed over without copying), and the present
// outputs taken back into the cache afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "models/inference_session.h"
#include "stage_b/labeler/qwen35.h"
#include "util/result.h"

namespace fenx {

inline constexpr size_t kQwenHiddenWidth = 1024;
inline constexpr size_t kQwenLayers = 24;

// Checks what the decoder declares (the three fixed inputs, the logits and
// every past and present tensor of the cache) and builds the empty cache in
// the declared element types; the loading error names the tensor that does
// not fit.
Result<DecoderCache> declared_decoder_cache(const InferenceSession& decoder);

// `inputs_embeds` [1, n, 1024] from n rows, `attention_mask` [1, seen] of
// ones and `position_ids` [3, 1, n] from three rows of n entries, row 0 first.
std::vector<InputTensor> decoder_inputs(std::vector<float> rows, int64_t seen,
                                        const std::vector<int64_t>& position_rows);

// Appends one input per cache tensor, in cache order and in its element
// type, moving its values into the input: the cache holds no values until
// update_cache.
void cache_inputs(DecoderCache& cache, std::vector<InputTensor>& inputs);

// "logits", then every present name in cache order.
std::vector<std::string> decoder_output_names(const DecoderCache& cache);

// Each cache tensor takes the shape and values of its present output, kept
// in the tensor's element type; `outputs` are in decoder_output_names order.
Status update_cache(DecoderCache& cache, const std::vector<SessionOutput>& outputs);

// Entries begin to end of each of the three rows of `rows` (n per row).
std::vector<int64_t> position_slice(const std::vector<int64_t>& rows, size_t begin, size_t end);

// decoder_inputs, cache_inputs and the run; the outputs in
// decoder_output_names order. The cache still waits for update_cache.
Result<std::vector<SessionOutput>> run_decoder(InferenceSession& decoder, std::vector<float> rows,
                                               int64_t seen, const std::vector<int64_t>& position_rows,
                                               DecoderCache& cache);

}  // namespace fenx
