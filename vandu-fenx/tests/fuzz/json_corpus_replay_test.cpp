// Runs the fuzz body over the committed corpus and over seeded mutations of
// it, so the regular build catches reader crashes without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "json_fuzz_body.h"
#include "taxonomy/builtin_taxonomy.h"

namespace {

// Reads every file in the json_corpus directory under FENX_TEST_DATA_DIR byte for byte and appends
// the built-in taxonomy text as one more input. directory_iterator gives no fixed order, so which
// input a given random draw picks can differ between machines.
std::vector<std::string> corpus() {
  std::vector<std::string> inputs;
  const std::filesystem::path dir = std::filesystem::path(FENX_TEST_DATA_DIR) / "json_corpus";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // Opening in binary mode keeps newline translation from changing the bytes that reach the
    // reader.
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  inputs.emplace_back(fenx::builtin_taxonomy_json());
  return inputs;
}

// Byte flips, insertions of JSON punctuation, deletions and splices.
std::string mutate(std::string input, const std::vector<std::string>& pool, std::mt19937& rng) {
  static constexpr std::string_view kTokens[] = {
      "[",       "]",     "{", "}", ",",    ":",    "\"",           "\\",  "\\u",
      "\\uD800", "1e999", "-", "0", "null", "true", "\xef\xbb\xbf", "\xff"};
  // Each mutated input gets one to four edits.
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < steps; ++i) {
    // The position ranges over 0..size so an insertion can land at the very end; an empty input
    // always uses 0.
    const size_t at = input.empty() ? 0 : rng() % (input.size() + 1);
    switch (rng() % 4) {
      case 0:
        // Taking at modulo the size keeps the flip inside the string when at equals the size.
        if (!input.empty()) input[at % input.size()] = static_cast<char>(rng());
        break;
      case 1:
        input.insert(at, kTokens[rng() % std::size(kTokens)]);
        break;
      case 2:
        // erase removes at most what remains after at, so asking for up to seven bytes near the
        // end only shortens the cut.
        input.erase(at, rng() % 8);
        break;
      default: {
        // The splice copies up to 63 bytes from a random offset of any input, the one being
        // mutated included; substr stops at the source's end.
        const std::string& other = pool[rng() % pool.size()];
        const size_t from = other.empty() ? 0 : rng() % other.size();
        input.insert(at, other.substr(from, rng() % 64));
      }
    }
  }
  return input;
}

TEST(JsonCorpusReplay, EveryCorpusFileAndMutationReadsSafely) {
  const std::vector<std::string> inputs = corpus();
  // Stops a missing or nearly empty corpus from letting the test pass without exercising anything.
  ASSERT_GT(inputs.size(), 10u);
  for (const std::string& input : inputs) fenx_fuzz::exercise_json_reader(input);
  // A fixed seed repeats the same mutations on every run, given the same input order.
  std::mt19937 rng(20260611);
  constexpr int kMutations = 4000;
  for (int i = 0; i < kMutations; ++i) {
    // The inputs stay untouched because mutate takes its copy by value.
    fenx_fuzz::exercise_json_reader(mutate(inputs[rng() % inputs.size()], inputs, rng));
  }
}

}  // namespace
