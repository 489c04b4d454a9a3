#pragma once
// A deterministic corpus of realistic clipboard items: web addresses, code,
// JSON, logs, prose, Markdown notes, small values and texts holding
// credentials, from about 20 bytes to 100 KB.
#include <cstdint>
#include <string>
#include <vector>

namespace fenx::bench {

struct CorpusItem {
  std::string name;  // file name: "<index>-<family>.txt"
  std::string text;
};

std::vector<CorpusItem> make_clipboard_corpus(size_t count, uint32_t seed);

}  // namespace fenx::bench
