#include "vocab.h"

#include "unicode_chars.h"

namespace fenx::tok {

namespace {
// No real vocabulary comes near this; it keeps a bad id from sizing a huge table.
constexpr uint32_t kMaxId = 1u << 26;
}  // namespace

Result<Vocab> Vocab::from_object(const JsonValue& v) {
  if (!v.is_object()) return make_error("the vocabulary must be an object of token: id");
  Vocab vocab;
  vocab.ids_.reserve(v.items().size());
  for (const JsonValue& m : v.items()) {
    if (!m.is_u32() || m.as_number() >= kMaxId)
      return make_error("vocabulary ids must be small non-negative integers");
    vocab.add(std::string(m.key()), static_cast<uint32_t>(m.as_number()));
  }
  return vocab;
}

void Vocab::add(std::string token, uint32_t id) {
  if (id >= tokens_.size()) {
    tokens_.resize(id + 1);
    has_.resize(id + 1);
  }
  tokens_[id] = token;
  has_[id] = true;
  ids_[std::move(token)] = id;
}

}  // namespace fenx::tok
