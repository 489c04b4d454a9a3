#pragma once
// Pre-tokenizers cut normalized text into words; the model then encodes each
// word on its own.
#include <memory>
#include <string>
#include <vector>

#include "json.h"
#include "util/result.h"

namespace fenx::tok {

struct Word {
  std::string text;
  // True for the word that begins the whole input (nothing precedes it).
  bool first = false;
};

class PreTokenizer {
 public:
  virtual ~PreTokenizer() = default;
  virtual void pre_tokenize(std::vector<Word>& words) const = 0;
};

// Builds a pre-tokenizer from its JSON object; null gives nullptr.
Result<std::unique_ptr<PreTokenizer>> make_pre_tokenizer(const JsonValue& v);

}  // namespace fenx::tok
