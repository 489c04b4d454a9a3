// Encoding speed of the tokenizer, single-threaded, over a text file whose
// documents are separated by form feeds; prints one JSON line per tokenizer.
//   tokenizer_bench <text file> <tokenizer.json>...
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tokenizer/tokenizer.h"

namespace {
// Elapsed seconds on the steady clock since start, as a double.
double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tokenizer_bench <text file> <tokenizer.json>...\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> docs;
  // The loop runs while start <= size, so a trailing form feed yields a final empty document. For
  // "a\f", size 2: the first pass gives "a" and sets start to 2, and the second finds no \f, so it
  // gives "" and stops.
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find('\f', start);
    if (end == std::string::npos) end = all.size();
    docs.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  // Each tokenizer is loaded and timed on its own, with its load time kept apart from encoding.
  for (int k = 2; k < argc; ++k) {
    auto t0 = std::chrono::steady_clock::now();
    auto tok = fenx::tok::Tokenizer::from_file(argv[k]);
    double load = seconds_since(t0);
    // One tokenizer that fails to load ends the whole run, and the tokenizers after it are not
    // measured.
    if (!tok) {
      std::fprintf(stderr, "%s: %s\n", argv[k], tok.error().c_str());
      return 1;
    }
    size_t tokens = 0;
    auto t1 = std::chrono::steady_clock::now();
    for (const auto& d : docs) {
      auto enc = tok->encode(d);
      if (!enc) {
        std::fprintf(stderr, "encode: %s\n", enc.error().c_str());
        return 1;
      }
      tokens += enc->size();
    }
    double secs = seconds_since(t1);
    // bytes is the whole file, form feeds included, not the sum of the document lengths.
    std::printf(
        "{\"tokenizer\":\"%s\",\"bytes\":%zu,\"docs\":%zu,\"tokens\":%zu,\"seconds\":%.3f,"
        "\"tokens_per_second\":%.0f,\"load_ms\":%.1f}\n",
        argv[k], all.size(), docs.size(), tokens, secs, tokens / secs, load * 1000);
  }
  return 0;
}
