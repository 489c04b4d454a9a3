/*
 * Maps token text to ids through a hash map, and ids back to text through a vector indexed by id.
 * A parallel flag vector marks which ids are filled, since ids may leave gaps.
 */
#pragma once
// Token text to id and back, the table every model keeps.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json.h"
#include "result.h"

namespace fenx::tok {

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

class Vocab {
 public:
  // Reads {"token": id, ...}.
  static Result<Vocab> from_object(const JsonValue& v);
  void add(std::string token, uint32_t id);

  std::optional<uint32_t> find(std::string_view token) const {
    auto it = ids_.find(token);
    if (it == ids_.end()) return std::nullopt;
    return it->second;
  }
  const std::string* token(uint32_t id) const {
    return id < tokens_.size() && has_[id] ? &tokens_[id] : nullptr;
  }
  // size counts id slots up to the highest id plus one, gaps included; entries counts distinct
  // token texts. Example: ids 0 and 5 alone give size 6 and 2 entries.
  size_t size() const { return tokens_.size(); }
  size_t entries() const { return ids_.size(); }

 private:
  std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> ids_;
  std::vector<std::string> tokens_;
  std::vector<bool> has_;
};

}  // namespace fenx::tok
