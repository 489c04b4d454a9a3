// Fuzz target: random bytes through the real tokenizers. Built as a plain
// program that feeds seeded random inputs (no fuzzing engine is needed);
// the entry point also suits libFuzzer-style drivers.
//   tokenizer_fuzz <iterations> <tokenizer.json>...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tokenizer/tokenizer.h"

namespace {
// Filled once by main before any input runs; with no tokenizer loaded the entry point checks
// nothing.
std::vector<fenx::tok::Tokenizer> g_tokenizers;

// Aborts on any broken invariant, so the fuzzer records the input.
void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "tokenizer_fuzz: %s\n", what);
    std::abort();
  }
}
}  // namespace

// Each input is encoded twice by each tokenizer, once with added-token texts matched and once
// without. Every encoding must succeed, give ids, attention mask and type ids of one length, keep
// each id below the vocabulary size, and decode without error. The decoded text is not compared
// with the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The bytes are copied as they are, so invalid UTF-8 and zero bytes reach the tokenizer
  // unchanged.
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& tok : g_tokenizers) {
    for (bool match : {true, false}) {
      fenx::tok::EncodeOptions opts;
      opts.match_added_tokens = match;
      auto enc = tok.encode(text, opts);
      check(enc.ok(), "encode failed");
      check(enc->ids.size() == enc->attention_mask.size() && enc->ids.size() == enc->type_ids.size(),
            "mask lengths differ from the ids");
      for (uint32_t id : enc->ids) check(id < tok.vocab_size(), "id outside the vocabulary");
      auto back = tok.decode(enc->ids);
      check(back.ok(), "decode failed");
    }
  }
  return 0;
}

int main(int argc, char** argv) {
  // At least the iteration count and one tokenizer file are needed. A usage error exits with 2,
  // and a tokenizer that fails to load exits with 1.
  if (argc < 3) {
    std::fprintf(stderr, "usage: tokenizer_fuzz <iterations> <tokenizer.json>...\n");
    return 2;
  }
  for (int k = 2; k < argc; ++k) {
    auto t = fenx::tok::Tokenizer::from_file(argv[k]);
    if (!t) {
      std::fprintf(stderr, "%s: %s\n", argv[k], t.error().c_str());
      return 1;
    }
    g_tokenizers.push_back(std::move(*t));
  }
  // strtol gives 0 for text that is not a number, so no input is run and success is still
  // reported.
  long iterations = std::strtol(argv[1], nullptr, 10);
  // The seed is fixed, so runs with the same arguments feed the same inputs and a failure can be
  // repeated.
  std::mt19937_64 rng(12345);
  // Pieces that reach the interesting paths: special-token texts, marks,
  // emoji, CJK, blanks and broken sequences.
  const std::vector<std::string> pieces = {"<|im_start|>",
                                           "<bos>",
                                           "<|endoftext|>",
                                           "<start_of_turn>",
                                           "\xCC\x81",
                                           "\xF0\x9F\x91\x8D",
                                           "\xE2\x80\x8D",
                                           "\xE6\x97\xA5",
                                           " ",
                                           "\n",
                                           "\r\n",
                                           "\t",
                                           "\xC3",
                                           "\xED\xA0\x80",
                                           "\xF4\x90\x80\x80",
                                           "\x00",
                                           "'s",
                                           "123",
                                           "a",
                                           "<"};
  std::string input;
  for (long i = 0; i < iterations; ++i) {
    input.clear();
    // An input has 0 to 63 pieces. Each piece is either one random byte or one listed piece, with
    // even odds, so broken sequences also appear at random joins.
    size_t n = rng() % 64;
    for (size_t k = 0; k < n; ++k) {
      if (rng() % 2) {
        input += static_cast<char>(rng() & 0xFF);
      } else {
        input += pieces[rng() % pieces.size()];
      }
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
  std::printf("tokenizer_fuzz: %ld inputs, no fault\n", iterations);
  return 0;
}
