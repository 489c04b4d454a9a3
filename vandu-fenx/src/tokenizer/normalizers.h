#pragma once
// Normalizers rewrite a piece of input text before it is split into words.
#include <memory>
#include <string>

#include "json.h"
#include "util/result.h"

namespace fenx::tok {

class Normalizer {
 public:
  virtual ~Normalizer() = default;
  virtual void normalize(std::string& text) const = 0;
};

// Builds a normalizer from its JSON object; null gives nullptr (no step).
Result<std::unique_ptr<Normalizer>> make_normalizer(const JsonValue& v);

}  // namespace fenx::tok
