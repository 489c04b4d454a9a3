/*
 * Maps token text to ids and back. Each added text is appended to one buffer. spans_, indexed by
 * id, gives the reverse lookup. slots_ is a linear-probing table whose size is a power of two,
 * kept above twice the used slots so that a probe always reaches an empty slot.
 */
#include "vocab.h"

namespace fenx::tok {

namespace {
// No real vocabulary comes near this; it keeps a bad id from sizing a huge table.
constexpr uint32_t kMaxId = 1u << 26;

uint64_t hash_text(std::string_view s) {
  // FNV-1a: tokens are short, so a byte-wise hash is fast enough and simple.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  // The shift folds high bits into the low ones that the table mask selects.
  return h ^ (h >> 29);
}
}  // namespace

size_t TextHash::operator()(std::string_view s) const { return static_cast<size_t>(hash_text(s)); }

Result<Vocab> Vocab::from_object(const JsonValue& v) {
  if (!v.is_object()) return make_error("the vocabulary must be an object of token: id");
  Vocab vocab;
  vocab.reserve(v.items().size());
  auto st = for_each_item(v, [&](const JsonValue& m) -> Status {
    if (!m.is_u32() || m.as_number() >= kMaxId)
      return make_error("vocabulary ids must be small non-negative integers");
    vocab.add(m.key(), static_cast<uint32_t>(m.as_number()));
    return {};
  });
  if (!st) return std::move(st).take_error();
  return vocab;
}

void Vocab::reserve(size_t n) {
  // For n = 100 this gives 256, the smallest power of two of at least 16 that is n * 2 or more.
  size_t want = 16;
  while (want < n * 2) want *= 2;
  if (want > slots_.size()) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(want, Slot{});
    // Old slots are placed again by their stored hash, so no text is hashed a second time.
    for (const Slot& s : old)
      if (s.id != kNone) *slot_for(std::string_view(text_).substr(s.offset, s.length), s.hash) = s;
  }
  spans_.reserve(n);
}

// Doubles the table, since reserve asks for twice the size; an empty table gets 16 slots.
void Vocab::grow() { reserve(slots_.empty() ? 8 : slots_.size()); }

Vocab::Slot* Vocab::slot_for(std::string_view token_text, uint32_t hash) {
  size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.id == kNone) return &s;
    if (holds(s, hash, token_text)) return &s;
  }
}

std::optional<uint32_t> Vocab::find(std::string_view token_text) const {
  // With no slots, the mask would wrap to all ones.
  if (slots_.empty()) return std::nullopt;
  uint32_t hash = static_cast<uint32_t>(hash_text(token_text));
  size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.id == kNone) return std::nullopt;
    if (holds(s, hash, token_text)) return s.id;
  }
}

void Vocab::add(std::string_view token_text, uint32_t id) {
  // Growing first keeps the table at most half full after this insertion.
  if ((used_ + 1) * 2 > slots_.size()) grow();
  if (id >= spans_.size()) spans_.resize(id + 1);
  uint32_t hash = static_cast<uint32_t>(hash_text(token_text));
  Slot* slot = slot_for(token_text, hash);
  bool fresh = slot->id == kNone;
  // The text is appended again even when it is already present; the slot then points at the newest
  // copy.
  spans_[id] = {static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(token_text.size())};
  *slot = Slot{hash, id, spans_[id].offset, spans_[id].length};
  text_.append(token_text);
  if (fresh) ++used_;
}

}  // namespace fenx::tok
