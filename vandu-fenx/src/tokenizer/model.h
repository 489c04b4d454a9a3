#pragma once
// A model turns one word into token ids, and maps ids and token texts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json.h"
#include "util/result.h"

namespace fenx::tok {

class Model {
 public:
  virtual ~Model() = default;
  // Appends the ids of one word (valid UTF-8, not empty).
  virtual Status tokenize(std::string_view word, std::vector<uint32_t>& ids) const = 0;
  virtual std::optional<uint32_t> token_to_id(std::string_view token) const = 0;
  // nullopt for an id the model does not know.
  virtual std::optional<std::string_view> id_to_token(uint32_t id) const = 0;
  // One more than the highest id.
  virtual size_t vocab_size() const = 0;
};

Result<std::unique_ptr<Model>> make_model(const JsonValue& v);

}  // namespace fenx::tok
