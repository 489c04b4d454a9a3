#pragma once
// Decoders turn the token texts of an id list back into text.
#include <memory>
#include <string>
#include <vector>

#include "json.h"
#include "util/result.h"

namespace fenx::tok {

class Decoder {
 public:
  virtual ~Decoder() = default;
  // Rewrites the token texts; the final text is their concatenation.
  virtual void decode_chain(std::vector<std::string>& tokens) const = 0;
};

// Builds a decoder from its JSON object; null gives nullptr.
Result<std::unique_ptr<Decoder>> make_decoder(const JsonValue& v);

}  // namespace fenx::tok
