/*
 * Tests how an embedding is named and packed. vector_ref names a vector "vec:" plus the BLAKE3
 * hash of its floats in little-endian bytes. make_embedding and make_text_embedding compute that
 * reference whether or not they store the vector, and keep chunk vectors only when vectors are
 * stored and there is at least one chunk.
 */
#include "record/embedding_ref.h"

#include <gtest/gtest.h>

namespace {

TEST(EmbeddingRef, ReferenceIsBlake3OfLittleEndianFloats) {
  // A fixed expected reference, so any change to byte order, hash or prefix shows up here.
  EXPECT_EQ(fenx::vector_ref({1.0f, 0.0f, 0.5f}),
            "vec:f4f7e67cfdc66f630e84d310beb3a63d06ac447bc33461e1e43d0d22052f230c");
  // Negative zero has other bytes than zero, so it names another vector.
  EXPECT_NE(fenx::vector_ref({-0.0f}), fenx::vector_ref({0.0f}));
}

TEST(EmbeddingRef, SameReferenceWithAndWithoutTheVector) {
  std::vector<float> vector = {1.0f, 0.0f, 0.5f};
  // The third argument decides only whether the vector is stored; the model, dimension and
  // reference come out the same.
  auto bare = fenx::make_embedding("model-x", vector, false);
  auto full = fenx::make_embedding("model-x", vector, true);
  EXPECT_EQ(bare.model, "model-x");
  EXPECT_EQ(bare.dim, 3u);
  EXPECT_EQ(bare.ref, full.ref);
  EXPECT_FALSE(bare.vector.has_value());
  ASSERT_TRUE(full.vector.has_value());
  EXPECT_EQ(*full.vector, vector);
  EXPECT_FALSE(full.chunks.has_value());
}

TEST(EmbeddingRef, ChunksOnlyWithVectorsAndWhenThereAreSome) {
  std::vector<float> vector = {0.25f, 0.75f};
  std::vector<std::vector<float>> chunks = {{1.0f, 2.0f}, {3.0f, 4.0f}};
  auto kept = fenx::make_text_embedding("m", vector, chunks, true);
  ASSERT_TRUE(kept.chunks.has_value());
  EXPECT_EQ(*kept.chunks, chunks);
  // The reference comes from the whole vector, not from the chunks.
  EXPECT_EQ(kept.ref, fenx::vector_ref(vector));
  EXPECT_FALSE(fenx::make_text_embedding("m", vector, chunks, false).chunks.has_value());
  // An empty chunk list counts the same as no chunks.
  EXPECT_FALSE(
      fenx::make_text_embedding("m", vector, std::vector<std::vector<float>>{}, true).chunks.has_value());
  EXPECT_FALSE(fenx::make_text_embedding("m", vector, std::nullopt, true).chunks.has_value());
}

}  // namespace
