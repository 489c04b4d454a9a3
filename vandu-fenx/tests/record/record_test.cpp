/*
 * Tests the record types. make_signal stores the score exactly as given and takes its texts at the
 * time of the call. Each Stage has a display text and belongs to group A, group B or neither. Each
 * source kind has its text, ScoreMap orders keys by unsigned bytes, and a new record starts with
 * the schema version and empty optional members.
 */
#include "record/record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using fenx::Stage;

TEST(Record, MakeSignalKeepsTheScoreUnclampedAndCopiesTexts) {
  std::string category = "url";
  std::string note = "rule:url";
  const float scores[] = {1.5f, -0.25f, 0.123456789f};
  // Scores above 1 and below 0 come back unchanged, so nothing clamps them to a range.
  for (float score : scores) {
    fenx::Signal s = fenx::make_signal(category, score, Stage::a_text, note);
    EXPECT_EQ(s.score, score);
    EXPECT_EQ(s.category, "url");
    EXPECT_EQ(s.note, "rule:url");
    EXPECT_EQ(s.stage, Stage::a_text);
  }
  category[0] = 'x';
  fenx::Signal copy = fenx::make_signal(category, 0.5f, Stage::b_image, note);
  EXPECT_EQ(copy.category, "xrl");
  // A NaN score also passes through unchanged.
  EXPECT_TRUE(std::isnan(fenx::make_signal("a", std::nanf(""), Stage::b_text, "n").score));
}

TEST(Record, StageTextsAndGroups) {
  struct Case {
    Stage stage;
    const char* text;
    bool a;
    bool b;
  };
  // C-fusion is the only stage in neither group.
  const Case cases[] = {
      {Stage::a_text, "A-text", true, false},   {Stage::a_file, "A-file", true, false},
      {Stage::a_image, "A-image", true, false}, {Stage::b_text, "B-text", false, true},
      {Stage::b_image, "B-image", false, true}, {Stage::c_fusion, "C-fusion", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fenx::stage_text(c.stage), c.text);
    EXPECT_EQ(fenx::is_stage_a(c.stage), c.a) << c.text;
    EXPECT_EQ(fenx::is_stage_b(c.stage), c.b) << c.text;
  }
}

TEST(Record, SourceKindTexts) {
  EXPECT_EQ(fenx::source_kind_text(fenx::SourceKind::string), "string");
  EXPECT_EQ(fenx::source_kind_text(fenx::SourceKind::textblob), "textblob");
  EXPECT_EQ(fenx::source_kind_text(fenx::SourceKind::image), "image");
  EXPECT_EQ(fenx::source_kind_text(fenx::SourceKind::file), "file");
}

TEST(Record, ScoreMapOrdersKeysByUnsignedBytes) {
  fenx::ScoreMap scores{{"\xc3\xa9", 0.1f}, {"z", 0.2f}, {"Z", 0.3f}, {"a_b", 0.4f}, {"ab", 0.5f}};
  std::vector<std::string> keys;
  for (const auto& [k, v] : scores) keys.push_back(k);
  // Byte order: 'Z' (0x5A) comes before lowercase letters, '_' (0x5F) comes before 'b' (0x62), so
  // "a_b" comes before "ab", and a lead byte of 0x80 or above comes last, where signed chars would
  // have put it first.
  EXPECT_EQ(keys, (std::vector<std::string>{"Z", "a_b", "ab", "z", "\xc3\xa9"}));
}

TEST(Record, NewRecordCarriesTheSchemaVersion) {
  fenx::ClassificationRecord record;
  // A default record already holds the version string, so every written record carries it.
  EXPECT_EQ(record.schema_version, "fenx/0.1");
  EXPECT_FALSE(record.embeddings.text.has_value());
  EXPECT_EQ(record.timing_ms.total, 0u);
}

}  // namespace
