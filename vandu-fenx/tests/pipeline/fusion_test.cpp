#include "pipeline/fusion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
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

TEST(Fusion, NoVotes) {
  const auto r = fenx::fuse_signals({}, builtin());
  EXPECT_EQ(r.category.primary, "unsorted");
  EXPECT_TRUE(r.category.scores.empty());
  EXPECT_EQ(r.category.confidence, 0.0f);
  EXPECT_TRUE(r.category.needs_review);
  EXPECT_EQ(rows_of(r), "C-fusion|no_votes|0.000000\n");
}

TEST(Fusion, SingleErrorVoteIsUnsortedWithoutReview) {
  const std::vector<Signal> votes = {make_signal("unsorted", 0.0f, Stage::b_text, "error:boom")};
  const auto r = fenx::fuse_signals(votes, builtin());
  EXPECT_EQ(r.category.primary, "unsorted");
  EXPECT_FALSE(r.category.needs_review);
  EXPECT_EQ(r.category.scores, (fenx::ScoreMap{{"unsorted", 0.0f}}));
  EXPECT_EQ(rows_of(r), "B-text|error:boom|0.000000\n");
}

TEST(Fusion, ArbitrationMarginIsComparedInFloat) {
  const float a_only = noisy_or({0.5f});
  {
    const std::vector<Signal> votes = {make_signal("url", 0.5f, Stage::a_text, "rule:url"),
                                       make_signal("code", 0.65f, Stage::b_text, "head:code")};
    const auto r = fenx::fuse_signals(votes, builtin());
    // Stage A wins the arbitration; 0.95 x 0.5 then falls below url's 0.5.
    ASSERT_EQ(r.provenance.size(), 4u);
    EXPECT_EQ(r.provenance[2].signal, "disagreement:a=url,b=code->url");
    EXPECT_EQ(r.provenance[2].score, 0.475f);
    EXPECT_EQ(r.provenance[3].signal, "below_threshold:url<0.5");
    EXPECT_EQ(r.category.confidence, fenx::round_to_thousandth(0.95f * a_only));
    EXPECT_EQ(r.category.primary, "unsorted");
    EXPECT_TRUE(r.category.needs_review);
  }
  {
    const std::vector<Signal> votes = {make_signal("url", 0.5f, Stage::a_text, "rule:url"),
                                       make_signal("code", 0.66f, Stage::b_text, "head:code")};
    const auto r = fenx::fuse_signals(votes, builtin());
    EXPECT_EQ(r.category.primary, "code");
    EXPECT_EQ(r.category.confidence, fenx::round_to_thousandth(0.9f * 0.66f));
    EXPECT_FALSE(r.category.needs_review);
    EXPECT_EQ(r.provenance.back().signal, "disagreement:a=url,b=code->code");
    EXPECT_EQ(r.category.scores, (fenx::ScoreMap{{"code", 0.66f}, {"url", 0.5f}}));
  }
}

TEST(Fusion, DeterministicWin) {
  struct Case {
    float score;
    bool deterministic;
  };
  for (const Case& c : {Case{0.95f, true}, Case{0.949f, false}}) {
    const std::vector<Signal> votes = {make_signal("api_key", c.score, Stage::a_text, "secret:aws"),
                                       make_signal("code", 0.9f, Stage::b_text, "head:code")};
    const auto r = fenx::fuse_signals(votes, builtin());
    if (c.deterministic) {
      EXPECT_EQ(r.category.primary, "api_key");
      EXPECT_EQ(r.category.confidence, 0.95f);
      EXPECT_EQ(r.provenance.back().signal, "deterministic_win:secret:aws");
      EXPECT_EQ(r.provenance.back().stage, Stage::c_fusion);
    } else {
      // 0.9 is not above 0.949 + 0.15: stage A still wins, by arbitration.
      EXPECT_EQ(r.provenance.back().signal, "disagreement:a=api_key,b=code->api_key");
    }
  }
}

TEST(Fusion, DeterministicWinReportsTheVoteNotTheCombinedScore) {
  const std::vector<Signal> votes = {make_signal("url", 0.96f, Stage::a_text, "rule:url"),
                                     make_signal("url", 0.9f, Stage::a_file, "other")};
  const auto r = fenx::fuse_signals(votes, builtin());
  EXPECT_EQ(r.category.confidence, 0.96f);
  EXPECT_EQ(r.category.scores.at("url"), fenx::round_to_thousandth(noisy_or({0.96f, 0.9f})));
}

TEST(Fusion, OfTwoEqualDeterministicVotesTheLaterWins) {
  const std::vector<Signal> votes = {make_signal("url", 0.97f, Stage::a_text, "rule:url"),
                                     make_signal("otp_code", 0.97f, Stage::a_image, "ocr:otp")};
  const auto r = fenx::fuse_signals(votes, builtin());
  EXPECT_EQ(r.category.primary, "otp_code");
  EXPECT_EQ(
      rows_of(r),
      "A-text|rule:url|0.970000\nA-image|ocr:otp|0.970000\nC-fusion|deterministic_win:ocr:otp|0.970000\n");
}

TEST(Fusion, StageBNeverWinsDeterministically) {
  const std::vector<Signal> votes = {make_signal("photo", 0.99f, Stage::b_image, "clip:photo"),
                                     make_signal("url", 0.39f, Stage::a_text, "rule:url")};
  const auto r = fenx::fuse_signals(votes, builtin());
  // The 0.39 vote is no arbitration candidate: the leader decides, no row.
  EXPECT_EQ(r.category.primary, "photo");
  EXPECT_EQ(r.category.confidence, 0.99f);
  EXPECT_EQ(r.provenance.size(), 2u);
}

TEST(Fusion, UnknownLeaderBelowTheDefaultThreshold) {
  const std::vector<Signal> votes = {make_signal("x", 0.45f, Stage::a_text, "rule:x")};
  const auto r = fenx::fuse_signals(votes, builtin());
  EXPECT_EQ(r.category.primary, "unsorted");
  EXPECT_EQ(r.category.confidence, 0.45f);
  EXPECT_TRUE(r.category.needs_review);
  EXPECT_EQ(rows_of(r), "A-text|rule:x|0.450000\nC-fusion|below_threshold:x<0.5|0.450000\n");
}

TEST(Fusion, BelowThresholdNamesTheShortestThreshold) {
  const std::vector<Signal> votes = {make_signal("log_line", 0.5f, Stage::b_text, "head:log_line")};
  const auto r = fenx::fuse_signals(votes, builtin());
  EXPECT_EQ(r.category.primary, "unsorted");
  EXPECT_EQ(r.provenance.back().signal, "below_threshold:log_line<0.55");
  fenx::Taxonomy whole;
  whole.categories.push_back({"w", fenx::Modality::text, 1.0f, {}, {}, {}});
  const std::vector<Signal> w = {make_signal("w", 0.9f, Stage::b_text, "head:w")};
  EXPECT_EQ(fenx::fuse_signals(w, whole).provenance.back().signal, "below_threshold:w<1");
}

TEST(Fusion, EqualCombinedScoresGoToTheIdThatSortsLast) {
  const std::vector<Signal> votes = {make_signal("b", 0.3f, Stage::b_text, "n1"),
                                     make_signal("a", 0.3f, Stage::b_image, "n2"),
                                     make_signal("B", 0.3f, Stage::c_fusion, "n3")};
  EXPECT_EQ(fenx::fuse_signals(votes, builtin()).provenance.back().signal, "below_threshold:b<0.5");
}

TEST(Fusion, AgreementLetsAThirdLeaderWin) {
  const std::vector<Signal> votes = {make_signal("code", 0.5f, Stage::a_text, "a"),
                                     make_signal("code", 0.1f, Stage::b_text, "b"),
                                     make_signal("note_prose", 0.9f, Stage::c_fusion, "c")};
  const auto r = fenx::fuse_signals(votes, builtin());
  EXPECT_EQ(r.category.primary, "note_prose");
  EXPECT_EQ(r.category.confidence, 0.9f);
  EXPECT_EQ(r.provenance.size(), 3u);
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
  EXPECT_EQ(fenx::round_to_thousandth(0.0005f), 0.001f);
  EXPECT_EQ(fenx::round_to_thousandth(-0.0005f), -0.001f);
  EXPECT_EQ(fenx::round_to_thousandth(0.4444f), 0.444f);
  EXPECT_EQ(fenx::round_to_thousandth(2.5f), 2.5f);
  EXPECT_TRUE(std::isnan(fenx::round_to_thousandth(std::nanf(""))));
}

}  // namespace
