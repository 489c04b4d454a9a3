#include "models/speed.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace {

using fenx::Speed;
using fenx::thread_count_for;

struct ProcessorRow {
  unsigned n;
  uint64_t gentle, balanced, fast;
};

TEST(ThreadCount, TableBySpeedAndProcessorCount) {
  const ProcessorRow rows[] = {
      {1, 1, 1, 1},  {2, 1, 1, 2},  {4, 1, 2, 4}, {0, 1, 2, 4}, {8, 2, 6, 8},
      {16, 4, 6, 8}, {32, 8, 6, 8}, {3, 1, 1, 3}, {7, 1, 5, 7},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(thread_count_for(Speed::gentle, std::nullopt, r.n), r.gentle) << "n=" << r.n;
    EXPECT_EQ(thread_count_for(Speed::balanced, std::nullopt, r.n), r.balanced) << "n=" << r.n;
    EXPECT_EQ(thread_count_for(Speed::fast, std::nullopt, r.n), r.fast) << "n=" << r.n;
  }
}

TEST(ThreadCount, EnvironmentOverride) {
  struct Case {
    std::string value;
    std::optional<uint64_t> expected;  // nullopt: falls back to the computed count
  };
  const Case cases[] = {
      {"12", 12},
      {" 12 ", 12},
      {"\u00a012\u3000", 12},
      {"+3", 3},
      {"0", std::nullopt},
      {"-1", std::nullopt},
      {"12a", std::nullopt},
      {"", std::nullopt},
      {"++3", std::nullopt},
      {"1 2", std::nullopt},
      {"1234567890123456789012345", std::nullopt},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"\xff"
       "12",
       std::nullopt},
  };
  for (const auto& c : cases) {
    for (Speed s : {Speed::gentle, Speed::balanced, Speed::fast}) {
      uint64_t fallback = thread_count_for(s, std::nullopt, 4);
      EXPECT_EQ(thread_count_for(s, c.value, 4), c.expected.value_or(fallback)) << "'" << c.value << "'";
    }
  }
}

// The OCR engines take the labeler's count up to kOcrThreads; an override is
// taken as it is, above that bound too.
TEST(OcrThreadCount, ComputedCountIsCappedButTheOverrideIsNot) {
  const ProcessorRow rows[] = {{1, 1, 1, 1}, {2, 1, 1, 2}, {3, 1, 1, 2},
                               {4, 1, 2, 2}, {8, 2, 2, 2}, {0, 1, 2, 2}};
  for (const auto& r : rows) {
    EXPECT_EQ(fenx::ocr_thread_count_for(Speed::gentle, std::nullopt, r.n), r.gentle) << "n=" << r.n;
    EXPECT_EQ(fenx::ocr_thread_count_for(Speed::balanced, std::nullopt, r.n), r.balanced) << "n=" << r.n;
    EXPECT_EQ(fenx::ocr_thread_count_for(Speed::fast, std::nullopt, r.n), r.fast) << "n=" << r.n;
  }
  for (Speed s : {Speed::gentle, Speed::balanced, Speed::fast}) {
    EXPECT_EQ(fenx::ocr_thread_count_for(s, "1", 32), 1u);
    EXPECT_EQ(fenx::ocr_thread_count_for(s, " +12 ", 4), 12u);
    EXPECT_EQ(fenx::ocr_thread_count_for(s, "0", 8), fenx::ocr_thread_count_for(s, std::nullopt, 8));
    EXPECT_EQ(fenx::ocr_thread_count_for(s, "12a", 8), fenx::ocr_thread_count_for(s, std::nullopt, 8));
  }
}

TEST(OcrThreadCount, OpenMpIsToldTheLimitAndToLetIdleWorkersSleep) {
  const auto settings = fenx::openmp_environment(3);
  ASSERT_EQ(settings.size(), 2u);
  EXPECT_STREQ(settings[0].name, "OMP_THREAD_LIMIT");
  EXPECT_EQ(settings[0].value, "3");
  EXPECT_STREQ(settings[1].name, "OMP_WAIT_POLICY");
  EXPECT_EQ(settings[1].value, "passive");
  EXPECT_EQ(fenx::openmp_environment(UINT64_MAX)[0].value, "18446744073709551615");
}

TEST(ThreadCount, SessionCountIsClampedToIntRange) {
  EXPECT_EQ(fenx::session_thread_count(12), 12);
  EXPECT_EQ(fenx::session_thread_count(4294967297ull), INT_MAX);
  EXPECT_EQ(fenx::session_thread_count(1ull << 31), INT_MAX);
  EXPECT_EQ(fenx::session_thread_count(INT_MAX), INT_MAX);
}

TEST(SpeedValue, DefaultsToBalancedAndKeepsWhatIsSet) {
  EXPECT_EQ(fenx::current_speed(), Speed::balanced);
  fenx::set_speed(Speed::gentle);
  EXPECT_EQ(fenx::current_speed(), Speed::gentle);
  fenx::set_speed(Speed::balanced);
}

}  // namespace
