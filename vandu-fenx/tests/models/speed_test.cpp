#include "models/speed.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// The OpenMP variables as a test leaves them: unset, or as the case set them.
class OpenMpEnvironment : public ::testing::Test {
 protected:
  static constexpr const char* kNames[] = {"OMP_THREAD_LIMIT", "OMP_WAIT_POLICY", "GOMP_SPINCOUNT"};
  void SetUp() override {
    for (const char* name : kNames) unsetenv(name);
  }
  void TearDown() override { SetUp(); }
  static std::optional<std::string> get(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
  }
};

TEST_F(OpenMpEnvironment, StartUpSetsTheLimitAndAShortSpinUnlessTheUserChose) {
  setenv("FENX_THREADS", "3", 1);
  fenx::prepare_openmp_environment(Speed::balanced);
  EXPECT_EQ(get("OMP_THREAD_LIMIT"), "3");
  EXPECT_EQ(get("GOMP_SPINCOUNT"), "10000");
  EXPECT_EQ(get("OMP_WAIT_POLICY"), std::nullopt);

  // A wait policy or a spin count of the user's own is the user's choice.
  const std::pair<const char*, const char*> choices[] = {{"OMP_WAIT_POLICY", "passive"},
                                                         {"GOMP_SPINCOUNT", "0"}};
  for (const auto& [chosen, value] : choices) {
    SetUp();
    setenv("OMP_THREAD_LIMIT", "7", 1);
    setenv(chosen, value, 1);
    fenx::prepare_openmp_environment(Speed::balanced);
    EXPECT_EQ(get("OMP_THREAD_LIMIT"), "7") << chosen;
    EXPECT_EQ(get(chosen), value) << chosen;
    const auto kept =
        std::string_view(chosen) == "GOMP_SPINCOUNT" ? std::optional<std::string>("0") : std::nullopt;
    EXPECT_EQ(get("GOMP_SPINCOUNT"), kept) << chosen;
  }
  unsetenv("FENX_THREADS");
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
