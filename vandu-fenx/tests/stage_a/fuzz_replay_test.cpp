// Replays the committed fuzz corpus and deterministic mutations of it
// through the fuzz target's checks, so that the regular build catches a
// crash or a broken invariant the fuzzer would find.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../../fuzz/stage_a/stage_a_fuzz_input.h"
#include "differential_corpus.h"

namespace {

constexpr int kMutationsPerSeed = 40;

// Byte flips, inserted bytes, repeated and removed chunks, and splices with
// another seed: the edits a coverage-guided fuzzer starts from.
std::string mutate(const std::string& seed, const std::string& other, std::mt19937& rng) {
  std::string out = seed;
  auto pick = [&](size_t n) {
    return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng);
  };
  const char interesting[] = {'\0', '\n', '\r',   ' ',    '\\',   '(',    ')',   '[', ']',
                              '{',  '}',  '"',    '=',    ':',    '.',    '-',   '_', '1',
                              'A',  'z',  '\x80', '\xc3', '\xe2', '\xf0', '\xff'};
  int edits = 1 + static_cast<int>(pick(4));
  for (int e = 0; e < edits; ++e) {
    switch (pick(5)) {
      case 0:
        if (!out.empty()) out[pick(out.size())] = interesting[pick(sizeof interesting)];
        break;
      case 1:
        out.insert(pick(out.size() + 1), 1, static_cast<char>(pick(256)));
        break;
      case 2: {
        size_t at = pick(out.size() + 1);
        size_t len = std::min(out.size() - std::min(at, out.size()), 1 + pick(32));
        std::string chunk = out.substr(at, len);
        for (size_t r = pick(8); r > 0; --r) out.insert(at, chunk);
        break;
      }
      case 3:
        if (!out.empty()) out.erase(pick(out.size()), 1 + pick(16));
        break;
      default:
        out = out.substr(0, pick(out.size() + 1)) + other.substr(pick(other.size() + 1));
    }
  }
  return out;
}

TEST(StageAFuzzReplay, CorpusAndMutationsKeepTheInvariants) {
  std::vector<std::string> seeds = fenx::testing::fuzz_corpus();
  ASSERT_GE(seeds.size(), 20u);
  std::mt19937 rng(20240315);
  for (size_t i = 0; i < seeds.size(); ++i) {
    EXPECT_EQ(fenx::fuzz::run_stage_a(seeds[i]), "") << "seed " << i;
    for (int k = 0; k < kMutationsPerSeed; ++k) {
      std::string input = mutate(seeds[i], seeds[(i + 1 + static_cast<size_t>(k)) % seeds.size()], rng);
      std::string broken = fenx::fuzz::run_stage_a(input);
      ASSERT_EQ(broken, "") << "mutation of seed " << i << ": " << testing::PrintToString(input);
    }
  }
}

}  // namespace
