#pragma once
// The patterns of Split pre-tokenizers and Replace steps: a literal string or
// an Oniguruma regex, compiled once when the tokenizer file is loaded.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "json.h"
#include "util/result.h"

namespace fenx::tok {

struct Span {
  size_t begin = 0;
  size_t end = 0;
};

class Pattern {
 public:
  static Result<Pattern> literal(std::string text);
  static Result<Pattern> regex(std::string_view source);
  // Reads {"String": ...} or {"Regex": ...}.
  static Result<Pattern> from_json(const JsonValue& v);

  // Non-overlapping matches from left to right; empty matches are skipped.
  std::vector<Span> find_all(std::string_view text) const;
  // Every match replaced by `content`; true when anything matched.
  bool replace_all(std::string& text, std::string_view content) const;

 private:
  struct Compiled;
  std::string literal_;
  std::shared_ptr<const Compiled> regex_;
};

}  // namespace fenx::tok
