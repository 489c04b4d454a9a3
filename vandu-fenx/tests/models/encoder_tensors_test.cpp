/*
 * Checks how tokenizer encodings become encoder inputs and how encoder outputs become one vector
 * per text. Encodings are packed into a padded row-major batch of int64 ids and masks, and that
 * batch is turned into named input tensors. On the output side, the tests keep each row's leading
 * values or its first token, refuse outputs whose shape does not fit the number of texts, and
 * scale vectors to unit length.
 */
#include "models/encoder_tensors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace fenx {
namespace {

// Each id is pushed with the same two fixed arguments, so the packing tests depend only on the
// ids.
tok::Encoding encoding(std::vector<uint32_t> ids) {
  tok::Encoding e;
  for (uint32_t id : ids) e.push(id, 0, false);
  return e;
}

// The element count is the byte count divided by eight, and the bytes are copied out in row-major
// order.
std::vector<int64_t> as_i64(const InputTensor& t) {
  std::vector<int64_t> values(t.bytes.size() / sizeof(int64_t));
  std::memcpy(values.data(), t.bytes.data(), t.bytes.size());
  return values;
}

TEST(EncoderTensors, ShorterRowsEndInPadIdZeroAndMaskZero) {
  tok::Encoding padded = encoding({7, 8});
  // This mask of 0 survives packing: the expected mask keeps 0 for the token 8 even though its id
  // stays 8.
  padded.attention_mask.back() = 0;  // padding the tokenizer file itself asked for
  const TokenBatch batch = pack_token_batch({encoding({5, 6, 9}), encoding({4}), padded});
  EXPECT_EQ(batch.rows, 3u);
  // The width is the longest row, so the single-token row {4} becomes ids 4,0,0 with mask 1,0,0.
  EXPECT_EQ(batch.width, 3u);
  EXPECT_EQ(batch.ids, (std::vector<int64_t>{5, 6, 9, 4, 0, 0, 7, 8, 0}));
  EXPECT_EQ(batch.mask, (std::vector<int64_t>{1, 1, 1, 1, 0, 0, 1, 0, 0}));
}

TEST(EncoderTensors, InputsInModelOrderWithZeroTokenTypesOnlyWhenAsked) {
  const TokenBatch batch = pack_token_batch({encoding({5, 6}), encoding({4})});
  const std::vector<int64_t> shape{2, 2};
  // Both cases are run so that the first two inputs are shown to be identical whether or not token
  // types are added.
  for (bool with_types : {false, true}) {
    const std::vector<InputTensor> inputs = encoder_inputs(batch, with_types);
    ASSERT_EQ(inputs.size(), with_types ? 3u : 2u);
    EXPECT_EQ(inputs[0].name, "input_ids");
    EXPECT_EQ(inputs[1].name, "attention_mask");
    for (const InputTensor& t : inputs) {
      EXPECT_EQ(t.element, TensorElement::i64);
      EXPECT_EQ(t.shape, shape);
    }
    // The batch is flattened row after row, so rows {5,6} and {4,pad} read 5,6,4,0.
    EXPECT_EQ(as_i64(inputs[0]), (std::vector<int64_t>{5, 6, 4, 0}));
    EXPECT_EQ(as_i64(inputs[1]), (std::vector<int64_t>{1, 1, 1, 0}));
    if (with_types) {
      EXPECT_EQ(inputs[2].name, "token_type_ids");
      // Token types are zeros, one per id, so there are rows times width values, here 2×2 = 4.
      EXPECT_EQ(as_i64(inputs[2]), (std::vector<int64_t>(4, 0)));
    }
  }
}

TEST(EncoderTensors, SentenceRowsKeepTheirLeadingValues) {
  F32Tensor wide{{2, 300}, std::vector<float>(600)};
  for (size_t i = 0; i < 600; ++i) wide.data[i] = static_cast<float>(i);
  // Row 1 starts at flat index 300, and only its first 256 values are kept, so it ends at 300 +
  // 255 = 555.
  auto kept = pool_sentence_rows(wide, 2, 256);
  ASSERT_TRUE(kept) << kept.error();
  ASSERT_EQ(kept->size(), 2u);
  ASSERT_EQ((*kept)[1].size(), 256u);
  EXPECT_EQ((*kept)[0].front(), 0.0f);
  EXPECT_EQ((*kept)[0].back(), 255.0f);
  EXPECT_EQ((*kept)[1].front(), 300.0f);
  EXPECT_EQ((*kept)[1].back(), 555.0f);

  F32Tensor narrow{{1, 3}, {1.0f, 2.0f, 3.0f}};
  // A row narrower than the limit is returned whole, not padded to 256.
  auto whole = pool_sentence_rows(narrow, 1, 256);
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(whole->front(), (Vector{1.0f, 2.0f, 3.0f}));
}

TEST(EncoderTensors, FirstTokenOfEachRowStandsForItsText) {
  // [2 rows, 3 tokens, 2 hidden]
  F32Tensor hidden{{2, 3, 2}, {1, 2, 9, 9, 9, 9, 3, 4, 8, 8, 8, 8}};
  // Row 1 starts at flat index 3×2 = 6, which gives {3,4}. The 9s and 8s are the later tokens and
  // are ignored.
  auto rows = pool_first_token(hidden, 2);
  ASSERT_TRUE(rows) << rows.error();
  EXPECT_EQ(*rows, (std::vector<Vector>{{1.0f, 2.0f}, {3.0f, 4.0f}}));
}

TEST(EncoderTensors, OutputsOfTheWrongShapeAreRefused) {
  struct Row {
    F32Tensor tensor;
    bool first_token;
    size_t rows;
    std::string message;
  };
  // The third case declares 2 rows but carries only 2 values of width 2, and the message reports 1
  // row. The row count is therefore taken from the data length, not from the first dimension.
  const std::vector<Row> rows = {
      {{{4}, {1, 2, 3, 4}}, false, 1, "unexpected gemma embedding shape"},
      {{{1, 2}, {1, 2}}, false, 2, "embedding output holds 1 rows for 2 texts"},
      {{{2, 2}, {1, 2}}, false, 2, "embedding output holds 1 rows for 2 texts"},
      {{{2, 4}, {1, 2, 3, 4, 5, 6, 7, 8}},
       true,
       2,
       "unexpected embedding shape: expected [batch, tokens, hidden]"},
      {{{1, 1, 2}, {1, 2}}, true, 2, "embedding output holds 1 rows for 2 texts"},
  };
  for (const Row& r : rows) {
    auto pooled =
        r.first_token ? pool_first_token(r.tensor, r.rows) : pool_sentence_rows(r.tensor, r.rows, 256);
    // Each refusal must carry exactly the listed message, not just fail.
    ASSERT_FALSE(pooled) << r.message;
    EXPECT_EQ(pooled.error(), r.message);
  }
}

TEST(EncoderTensors, UnitLengthAndZeroVectorsStayZero) {
  Vector v{3.0f, 4.0f};
  scale_to_unit_length(v);
  // The norm of (3,4) is 5, so the values become 3/5 and 4/5.
  EXPECT_EQ(v, (Vector{0.6f, 0.8f}));
  Vector zeros(5, 0.0f);
  scale_to_unit_length(zeros);
  // An all-zero vector stays zero and does not become NaN from dividing by a zero norm.
  EXPECT_EQ(zeros, Vector(5, 0.0f));
  // Below the smallest norm the values are divided by 1e-12, not by the norm.
  Vector tiny{1e-14f, 0.0f};
  scale_to_unit_length(tiny);
  // 1e-14 divided by the floor of 1e-12 is 0.01.
  EXPECT_NEAR(tiny[0], 0.01f, 1e-6f);
  EXPECT_FALSE(std::isnan(tiny[1]));
}

}  // namespace
}  // namespace fenx
