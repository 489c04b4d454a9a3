// Our encodings against the stored output of the reference implementation
// over the shared corpus of tricky texts, for every test tokenizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "run_program.h"
#include "tokenizer/tokenizer.h"

namespace {

namespace fs = std::filesystem;
using fenx::tok::Tokenizer;

// The directory comes from a build-time definition holding the small fixture files, the corpus and
// the expected outputs.
fs::path data_dir() { return FENX_TOKENIZER_TEST_DATA; }

nlohmann::json read_json(const fs::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}

// Selects extra options before encoding: none, truncation to 512, or truncation plus fixed padding
// to 77 with pad id 0 and pad token "!".
enum class Setup { plain, trunc512, clip77 };

// Pairs the name of an expected-output file with the tokenizer file it was made from; the same
// tokenizer file can back several cases with different setups.
struct Case {
  const char* expected;
  const char* tokenizer;
  bool in_cache;  // a real file fetched by the set-up script
  Setup setup;
};

const Case kCases[] = {
    {"bert-wordpiece", "bert-wordpiece.json", false, Setup::plain},
    {"clip-bpe", "clip-bpe.json", false, Setup::plain},
    {"clip-bpe-77", "clip-bpe.json", false, Setup::clip77},
    {"wordlevel", "wordlevel.json", false, Setup::plain},
    {"misc-bpe", "misc-bpe.json", false, Setup::plain},
    {"unigram", "unigram.json", false, Setup::plain},
    {"gemma3", "gemma3.tokenizer.json", true, Setup::plain},
    {"gemma3-512", "gemma3.tokenizer.json", true, Setup::trunc512},
    {"qwen3", "qwen3.tokenizer.json", true, Setup::plain},
};

// Prints at most 40 ids and then the total count, so 100 ids show as the first 40 followed by "
// ... (100)".
std::string show(const std::vector<uint32_t>& ids) {
  std::ostringstream s;
  for (size_t i = 0; i < ids.size() && i < 40; ++i) s << (i ? " " : "") << ids[i];
  if (ids.size() > 40) s << " ... (" << ids.size() << ")";
  return s.str();
}

class OracleCorpus : public ::testing::TestWithParam<Case> {};

TEST_P(OracleCorpus, EncodingsAndDecodingsMatchTheReference) {
  const Case& c = GetParam();
  // Files marked in_cache are looked up in the fetched-file cache; the rest are looked up among
  // the test data.
  fs::path tok_path = c.in_cache ? fs::path(FENX_TOKENIZER_CACHE) / c.tokenizer : data_dir() / c.tokenizer;
  ASSERT_TRUE(fs::exists(tok_path)) << tok_path << " is missing: run scripts/setup.sh";
  auto tok = Tokenizer::from_file(tok_path.string());
  ASSERT_TRUE(tok) << tok.error();
  fenx::tok::TruncationOptions trunc;
  if (c.setup == Setup::trunc512) {
    trunc.max_length = 512;
    ASSERT_TRUE(tok->set_truncation(trunc));
  } else if (c.setup == Setup::clip77) {
    trunc.max_length = 77;
    ASSERT_TRUE(tok->set_truncation(trunc));
    fenx::tok::PaddingOptions pad;
    pad.fixed_length = 77;
    pad.pad_id = 0;
    pad.pad_token = "!";
    tok->set_padding(pad);
  }

  // The corpus is a JSON array of strings; the expected file is indexed in step with it, entry i
  // belonging to corpus text i.
  const auto corpus = read_json(data_dir() / "corpus.json").get<std::vector<std::string>>();
  const auto expected = read_json(data_dir() / "expected" / (std::string(c.expected) + ".json"));
  const auto& single = expected["single"];
  // Pair k reads corpus texts 7k and 7k+1, so the corpus must be long enough for every stored
  // pair.
  ASSERT_GE(corpus.size(), 300u);
  int failures = 0;
  // Only as many texts as the expected file lists are checked, so a shorter expected file checks a
  // prefix of the corpus.
  for (size_t i = 0; i < single.size(); ++i) {
    auto enc = tok->encode(corpus[i]);
    ASSERT_TRUE(enc) << enc.error();
    auto want = single[i].get<std::vector<uint32_t>>();
    // The counter grows only on a mismatch, and only the first five mismatches are printed; later
    // ones are still counted and fail the test at the end.
    if (enc->ids != want && ++failures <= 5)
      ADD_FAILURE() << "text " << i << " " << nlohmann::json(corpus[i]).dump()
                    << "\n  ours: " << show(enc->ids) << "\n  want: " << show(want);
    // Decoding starts from the reference ids, not ours, so an encoding mismatch does not also show
    // up as a decode mismatch.
    auto text = tok->decode(want);
    ASSERT_TRUE(text) << text.error();
    if (*text != expected["decoded"][i].get<std::string>() && ++failures <= 5)
      ADD_FAILURE() << "decode " << i << ": " << nlohmann::json(*text).dump()
                    << " != " << expected["decoded"][i].dump();
    const auto& skip = expected["decoded_skip"][i];
    auto skipped = tok->decode(want, true);
    ASSERT_TRUE(skipped);
    // A null entry means skipping special tokens changes nothing, so the plain decoded text is
    // expected.
    std::string want_skip =
        skip.is_null() ? expected["decoded"][i].get<std::string>() : skip.get<std::string>();
    if (*skipped != want_skip && ++failures <= 5)
      ADD_FAILURE() << "decode skipping specials " << i << ": " << nlohmann::json(*skipped).dump()
                    << " != " << nlohmann::json(want_skip).dump();
  }
  const auto& pairs = expected["pairs"];
  for (size_t k = 0; k < pairs.size(); ++k) {
    // Pairs sample every seventh text, e.g. k = 2 encodes texts 14 and 15 together.
    size_t i = k * 7;
    auto enc = tok->encode_pair(corpus[i], corpus[i + 1]);
    ASSERT_TRUE(enc) << enc.error();
    auto want = pairs[k].get<std::vector<uint32_t>>();
    auto want_types = expected["pair_types"][k].get<std::vector<uint32_t>>();
    // Type ids are compared as well, because a pair can give the right ids while marking the wrong
    // segment.
    if ((enc->ids != want || enc->type_ids != want_types) && ++failures <= 5)
      ADD_FAILURE() << "pair " << i << "\n  ours: " << show(enc->ids) << " / " << show(enc->type_ids)
                    << "\n  want: " << show(want) << " / " << show(want_types);
  }
  // Only some expected files carry a batch section; when present, the batch ids and attention
  // masks must match text by text.
  if (expected.contains("batch")) {
    std::vector<std::string> texts(corpus.begin(), corpus.begin() + expected["batch"].size());
    auto batch = tok->encode_batch(texts);
    ASSERT_TRUE(batch) << batch.error();
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ((*batch)[i].ids, expected["batch"][i].get<std::vector<uint32_t>>()) << "batch text " << i;
      EXPECT_EQ((*batch)[i].attention_mask, expected["batch_mask"][i].get<std::vector<uint32_t>>());
    }
  }
  // Folds the counted mismatches into one failure, so the loops can keep going past the first bad
  // text.
  EXPECT_EQ(failures, 0);
}

// Where Node and the reference binding are installed, the stored ids are
// checked to be what the reference gives today for the hand-written files.
TEST(OracleFixtures, StoredIdsAreCurrentWhereTheReferenceIsInstalled) {
  // The reference's node modules are looked for in a directory next to the tokenizer cache.
  fs::path oracle_dir = fs::path(FENX_TOKENIZER_CACHE).parent_path() / "tok-oracle";
  fs::path script = fs::path(FENX_REPO_DIR) / "scripts" / "tokenizer" / "oracle.js";
  // The test is skipped, not failed, when Node, the reference binding or the script is absent.
  if (!fs::exists("/usr/bin/node") || !fs::exists(oracle_dir / "node_modules" / "@anush008" / "tokenizers") ||
      !fs::exists(script))
    GTEST_SKIP() << "the reference tokenizer is not installed";
  // Only the two hand-written fixture files are checked here; the others are not regenerated by
  // this test.
  for (const char* name : {"bert-wordpiece", "unigram"}) {
    testsupport::ProgramRun run;
    run.executable = "/usr/bin/node";
    run.args = {script.string(), oracle_dir.string(), (data_dir() / (std::string(name) + ".json")).string(),
                (data_dir() / "corpus.json").string(), "plain"};
    auto result = testsupport::run_program(run);
    // A non-zero exit status fails the test and shows what the script wrote to its error stream.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(nlohmann::json::parse(result.out),
              read_json(data_dir() / "expected" / (std::string(name) + ".json")))
        << name << ": run scripts/tokenizer/make_fixtures.sh";
  }
}

// Test names allow only letters, digits and underscores, so each dash becomes an underscore, for
// example "clip-bpe-77" becomes "clip_bpe_77".
INSTANTIATE_TEST_SUITE_P(Tokenizers, OracleCorpus, ::testing::ValuesIn(kCases), [](const auto& param_info) {
  std::string n = param_info.param.expected;
  for (char& ch : n)
    if (ch == '-') ch = '_';
  return n;
});

}  // namespace
