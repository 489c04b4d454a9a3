#include "pipeline/fusion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using fenx::make_signal;
using fenx::Signal;
using fenx::Stage;

const fenx::Taxonomy& builtin() {
  static const fenx::Taxonomy taxonomy = fenx::builtin_taxonomy();
  return taxonomy;
}

std::string rows_of(const fenx::FusionResult& r) {
  std::string out;
  for (const auto& row : r.provenance) {
    out +=
        std::string(fenx::stage_text(row.stage)) + "|" + row.signal + "|" + std::to_string(row.score) + "\n";
  }
  return out;
}

float noisy_or(std::initializer_list<float> scores) {
  float acc = 0.0f;
  for (float c : scores) acc = 1.0f - (1.0f - c) * (1.0f - acc);
  return acc;
}

std::vector<std::string> signals_of(const fenx::FusionResult& r) {
  std::vector<std::string> out;
  for (const auto& row : r.provenance) out.push_back(row.signal);
  return out;
}

// One set of votes over the built-in taxonomy and what fusion makes of it:
// the category, and the provenance's signals in order (the votes' own, then
// fusion's). Confidence, review and scores are checked where given.
struct FusionCase {
  const char* name;
  std::vector<Signal> votes;
  std::string primary;
  std::vector<std::string> signals;
  std::optional<float> confidence = std::nullopt;
  std::optional<bool> needs_review = std::nullopt;
  std::optional<fenx::ScoreMap> scores = std::nullopt;
};

std::vector<FusionCase> fusion_cases() {
  const float a_only = noisy_or({0.5f});
  return {
      {"no votes", {}, "unsorted", {"no_votes"}, 0.0f, true, fenx::ScoreMap{}},
      {"a single error vote is unsorted without review",
       {make_signal("unsorted", 0.0f, Stage::b_text, "error:boom")},
       "unsorted",
       {"error:boom"},
       std::nullopt,
       false,
       fenx::ScoreMap{{"unsorted", 0.0f}}},
      // The arbitration margin is compared in float: stage A wins at 0.65,
      // and 0.95 x 0.5 then falls below url's threshold of 0.5.
      {"stage A wins the arbitration and falls below the threshold",
       {make_signal("url", 0.5f, Stage::a_text, "rule:url"),
        make_signal("code", 0.65f, Stage::b_text, "head:code")},
       "unsorted",
       {"rule:url", "head:code", "disagreement:a=url,b=code->url", "below_threshold:url<0.5"},
       fenx::round_to_thousandth(0.95f * a_only),
       true},
      {"stage B wins the arbitration by the margin",
       {make_signal("url", 0.5f, Stage::a_text, "rule:url"),
        make_signal("code", 0.66f, Stage::b_text, "head:code")},
       "code",
       {"rule:url", "head:code", "disagreement:a=url,b=code->code"},
       fenx::round_to_thousandth(0.9f * 0.66f),
       false,
       fenx::ScoreMap{{"code", 0.66f}, {"url", 0.5f}}},
      {"a deterministic vote of 0.95 wins",
       {make_signal("api_key", 0.95f, Stage::a_text, "secret:aws"),
        make_signal("code", 0.9f, Stage::b_text, "head:code")},
       "api_key",
       {"secret:aws", "head:code", "deterministic_win:secret:aws"},
       0.95f},
      // 0.9 is not above 0.949 + 0.15: stage A still wins, by arbitration.
      {"a vote of 0.949 is not deterministic",
       {make_signal("api_key", 0.949f, Stage::a_text, "secret:aws"),
        make_signal("code", 0.9f, Stage::b_text, "head:code")},
       "api_key",
       {"secret:aws", "head:code", "disagreement:a=api_key,b=code->api_key"}},
      // The confidence is the winning vote's, the score the combined one.
      {"a deterministic win reports the vote, not the combined score",
       {make_signal("url", 0.96f, Stage::a_text, "rule:url"),
        make_signal("url", 0.9f, Stage::a_file, "other")},
       "url",
       {"rule:url", "other", "deterministic_win:rule:url"},
       0.96f,
       std::nullopt,
       fenx::ScoreMap{{"url", fenx::round_to_thousandth(noisy_or({0.96f, 0.9f}))}}},
      {"of two equal deterministic votes the later wins",
       {make_signal("url", 0.97f, Stage::a_text, "rule:url"),
        make_signal("otp_code", 0.97f, Stage::a_image, "ocr:otp")},
       "otp_code",
       {"rule:url", "ocr:otp", "deterministic_win:ocr:otp"},
       0.97f},
      // The 0.39 vote is no arbitration candidate: the leader decides, no row.
      {"stage B never wins deterministically",
       {make_signal("photo", 0.99f, Stage::b_image, "clip:photo"),
        make_signal("url", 0.39f, Stage::a_text, "rule:url")},
       "photo",
       {"clip:photo", "rule:url"},
       0.99f},
      {"an unknown leader falls below the default threshold",
       {make_signal("x", 0.45f, Stage::a_text, "rule:x")},
       "unsorted",
       {"rule:x", "below_threshold:x<0.5"},
       0.45f,
       true},
      {"below threshold names the shortest threshold",
       {make_signal("log_line", 0.5f, Stage::b_text, "head:log_line")},
       "unsorted",
       {"head:log_line", "below_threshold:log_line<0.55"}},
      {"equal combined scores go to the id that sorts last",
       {make_signal("b", 0.3f, Stage::b_text, "n1"), make_signal("a", 0.3f, Stage::b_image, "n2"),
        make_signal("B", 0.3f, Stage::c_fusion, "n3")},
       "unsorted",
       {"n1", "n2", "n3", "below_threshold:b<0.5"}},
      {"agreement lets a third leader win",
       {make_signal("code", 0.5f, Stage::a_text, "a"), make_signal("code", 0.1f, Stage::b_text, "b"),
        make_signal("note_prose", 0.9f, Stage::c_fusion, "c")},
       "note_prose",
       {"a", "b", "c"},
       0.9f},
  };
}

TEST(Fusion, VotesAndWhatFusionMakesOfThem) {
  for (const FusionCase& c : fusion_cases()) {
    SCOPED_TRACE(c.name);
    const auto r = fenx::fuse_signals(c.votes, builtin());
    EXPECT_EQ(r.category.primary, c.primary);
    EXPECT_EQ(signals_of(r), c.signals);
    if (c.confidence) {
      EXPECT_EQ(r.category.confidence, *c.confidence);
    }
    if (c.needs_review) {
      EXPECT_EQ(r.category.needs_review, *c.needs_review);
    }
    if (c.scores) {
      EXPECT_EQ(r.category.scores, *c.scores);
    }
  }
}

// Each vote's row keeps its stage and its score rounded to thousandths;
// fusion's rows are stage C's.
TEST(Fusion, ProvenanceRowsCarryStageAndScore) {
  struct RowsCase {
    std::vector<Signal> votes;
    std::string rows;
  };
  const RowsCase cases[] = {
      {{}, "C-fusion|no_votes|0.000000\n"},
      {{make_signal("unsorted", 0.0f, Stage::b_text, "error:boom")}, "B-text|error:boom|0.000000\n"},
      {{make_signal("url", 0.97f, Stage::a_text, "rule:url"),
        make_signal("otp_code", 0.97f, Stage::a_image, "ocr:otp")},
       "A-text|rule:url|0.970000\nA-image|ocr:otp|0.970000\nC-fusion|deterministic_win:ocr:otp|0.970000\n"},
      {{make_signal("x", 0.45f, Stage::a_text, "rule:x")},
       "A-text|rule:x|0.450000\nC-fusion|below_threshold:x<0.5|0.450000\n"},
  };
  for (const RowsCase& c : cases) EXPECT_EQ(rows_of(fenx::fuse_signals(c.votes, builtin())), c.rows);
  const std::vector<Signal> arbitrated_votes = {make_signal("url", 0.5f, Stage::a_text, "rule:url"),
                                                make_signal("code", 0.65f, Stage::b_text, "head:code")};
  const auto arbitrated = fenx::fuse_signals(arbitrated_votes, builtin());
  ASSERT_EQ(arbitrated.provenance.size(), 4u);
  EXPECT_EQ(arbitrated.provenance[2].score, 0.475f);
}

// A category whose threshold is 1 is named with the shortest text too.
TEST(Fusion, AThresholdOfOneIsWrittenShort) {
  fenx::Taxonomy whole;
  whole.categories.push_back({"w", fenx::Modality::text, 1.0f, {}, {}, {}});
  const std::vector<Signal> w = {make_signal("w", 0.9f, Stage::b_text, "head:w")};
  EXPECT_EQ(fenx::fuse_signals(w, whole).provenance.back().signal, "below_threshold:w<1");
}

TEST(Fusion, ScoresAreClampedForCombiningButReportedRaw) {
  const std::vector<Signal> votes = {make_signal("url", 1.7f, Stage::b_text, "hi"),
                                     make_signal("code", -0.25f, Stage::b_text, "lo"),
                                     make_signal("code", 0.12345f, Stage::b_text, "mid")};
  const auto r = fenx::fuse_signals(votes, builtin());
  EXPECT_EQ(r.provenance[0].score, 1.7f);
  EXPECT_EQ(r.provenance[1].score, -0.25f);
  EXPECT_EQ(r.provenance[2].score, 0.123f);
  EXPECT_EQ(r.category.scores, (fenx::ScoreMap{{"code", 0.123f}, {"url", 1.0f}}));
  EXPECT_EQ(r.category.primary, "url");
}

TEST(Fusion, RoundingIsHalfAwayFromZeroInFloat) {
  const std::pair<float, float> cases[] = {
      {0.0005f, 0.001f}, {-0.0005f, -0.001f}, {0.4444f, 0.444f}, {2.5f, 2.5f}};
  for (const auto& [score, rounded] : cases) EXPECT_EQ(fenx::round_to_thousandth(score), rounded) << score;
  EXPECT_TRUE(std::isnan(fenx::round_to_thousandth(std::nanf(""))));
}

}  // namespace
