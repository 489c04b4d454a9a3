/*
 * Tests tag_vector_table, which embeds one text per vocabulary tag in a single call: the tag's
 * gloss, or the tag itself when it has none. It returns a JSON table of dim, gloss_hash,
 * model_version and per-tag vectors. FakeEmbedder records every batch it receives and returns a
 * fixed vector list or an error. taxonomy_with_tags builds a one-category taxonomy around a given
 * tag list.
 */
#include "tags/tag_vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "tags/tag_glosses.h"
#include "tags/tag_vocabulary.h"

namespace fenx {
namespace {

// Records what it was asked to embed; returns `vectors` (or an error).
struct FakeEmbedder {
  std::vector<std::vector<std::string>> calls;
  std::vector<std::vector<float>> vectors;
  std::optional<std::string> error;

  // The embedder captures this, so the FakeEmbedder must outlive every call made through it.
  TagEmbedder embedder() {
    TagEmbedder out;
    out.model = "fake-model@test";
    out.dim = 2;
    out.embed_documents =
        [this](const std::vector<std::string>& texts) -> Result<std::vector<std::vector<float>>> {
      calls.push_back(texts);
      if (error) return make_error(*error);
      // The same list comes back whatever the input, so the number of vectors can differ from the
      // number of texts.
      return vectors;
    };
    return out;
  }
};

// A parse failure is recorded, and an empty Taxonomy is returned so the test can continue.
Taxonomy taxonomy_with_tags(std::string_view tags_json) {
  Result<Taxonomy> parsed = parse_taxonomy(
      R"({"version": "x", "categories": [{"id": "a", "modality": "text", "threshold": 0.5, "vandu_tags": )" +
      std::string(tags_json) + "}]}");
  EXPECT_TRUE(parsed.ok()) << parsed.error();
  return parsed.ok() ? *parsed : Taxonomy{};
}

TEST(TagVectorTable, EmbedsGlossesInVocabularyOrderInOneCall) {
  const Taxonomy taxonomy = builtin_taxonomy();
  FakeEmbedder fake;
  // 72 vectors, one for each tag of the built-in vocabulary.
  fake.vectors.assign(72, {0.0f, 1.0f});
  TagEmbedder embedder = fake.embedder();
  ASSERT_TRUE(tag_vector_table(taxonomy, embedder).ok());
  ASSERT_EQ(fake.calls.size(), 1u);
  const std::vector<std::string> vocabulary = tag_vocabulary(taxonomy);
  ASSERT_EQ(fake.calls[0].size(), vocabulary.size());
  // Texts follow vocabulary order, and every built-in tag has a gloss, so dereferencing is sound
  // here.
  for (size_t i = 0; i < vocabulary.size(); ++i) EXPECT_EQ(fake.calls[0][i], *gloss_for(vocabulary[i]));
  const auto cpp = std::find(vocabulary.begin(), vocabulary.end(), "cpp") - vocabulary.begin();
  EXPECT_EQ(fake.calls[0][cpp], "C++ programming-language code");
}

TEST(TagVectorTable, ExactOutputWithWidenedFloats) {
  // "Zebra" has no gloss: its own text is embedded and it sorts first.
  const Taxonomy taxonomy = taxonomy_with_tags(R"(["Zebra"])");
  FakeEmbedder fake;
  // The second vector holds an infinity, which the table writes as null.
  fake.vectors = {{0.1f, -0.5f}, {1.0f, std::numeric_limits<float>::infinity()}};
  TagEmbedder embedder = fake.embedder();
  Result<JsonValue> table = tag_vector_table(taxonomy, embedder);
  ASSERT_TRUE(table.ok()) << table.error();
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].front(), "Zebra");
  // The second tag is "code", which has a gloss, so its gloss is sent rather than the tag.
  EXPECT_EQ(fake.calls[0][1], "source code or a programming snippet");
  // Fewer vectors than tags: the list stops after the last vector.
  EXPECT_EQ(table->to_compact(), "{\"dim\":2,\"gloss_hash\":\"" + compute_gloss_hash(taxonomy) +
                                     "\",\"model_version\":\"fake-model@test\",\"tags\":["
                                     "{\"tag\":\"Zebra\",\"vec\":[0.10000000149011612,-0.5]},"
                                     "{\"tag\":\"code\",\"vec\":[1.0,null]}]}");
  // The pretty form indents by two spaces and puts each array element on its own line. Floats are
  // widened to double, so 0.1f prints as 0.10000000149011612.
  EXPECT_EQ(table->to_pretty(),
            "{\n"
            "  \"dim\": 2,\n"
            "  \"gloss_hash\": \"" +
                compute_gloss_hash(taxonomy) +
                "\",\n"
                "  \"model_version\": \"fake-model@test\",\n"
                "  \"tags\": [\n"
                "    {\n"
                "      \"tag\": \"Zebra\",\n"
                "      \"vec\": [\n"
                "        0.10000000149011612,\n"
                "        -0.5\n"
                "      ]\n"
                "    },\n"
                "    {\n"
                "      \"tag\": \"code\",\n"
                "      \"vec\": [\n"
                "        1.0,\n"
                "        null\n"
                "      ]\n"
                "    }\n"
                "  ]\n"
                "}");
}

TEST(TagVectorTable, EmbeddingFailureIsReturnedUnchanged) {
  FakeEmbedder fake;
  fake.error = "tokenize: broken";
  TagEmbedder embedder = fake.embedder();
  Result<JsonValue> table = tag_vector_table(builtin_taxonomy(), embedder);
  ASSERT_FALSE(table.ok());
  EXPECT_EQ(table.error(), "tokenize: broken");
}

}  // namespace
}  // namespace fenx
