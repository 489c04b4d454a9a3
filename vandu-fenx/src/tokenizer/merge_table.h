#pragma once
// The ranked merges of a BPE model, keyed by the pair of token ids: an
// open-addressing table, since every encoded character pair is looked up.
#include <cstdint>
#include <vector>

namespace fenx::tok {

struct Merge {
  uint32_t rank;
  uint32_t result;
};

class MergeTable {
 public:
  void reserve(size_t n) {
    size_t want = 16;
    while (want < n * 2) want *= 2;
    if (want <= slots_.size()) return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(want, Slot{});
    shift_ = 64;
    for (size_t s = want; s > 1; s >>= 1) --shift_;
    for (const Slot& s : old)
      if (s.key != kEmpty) *find_slot(s.key) = s;
  }
  // A pair set twice keeps the later merge.
  void set(uint32_t a, uint32_t b, Merge m) {
    if ((used_ + 1) * 2 > slots_.size()) reserve(used_ + 1 > 8 ? used_ + 1 : 8);
    Slot* s = find_slot(key(a, b));
    if (s->key == kEmpty) ++used_;
    *s = Slot{key(a, b), m};
  }
  const Merge* find(uint32_t a, uint32_t b) const {
    if (slots_.empty()) return nullptr;
    const Slot* s = const_cast<MergeTable*>(this)->find_slot(key(a, b));
    return s->key == kEmpty ? nullptr : &s->merge;
  }

 private:
  static constexpr uint64_t kEmpty = UINT64_MAX;
  struct Slot {
    uint64_t key = kEmpty;
    Merge merge{};
  };
  static uint64_t key(uint32_t a, uint32_t b) { return (uint64_t{a} << 32) | b; }
  Slot* find_slot(uint64_t k) {
    size_t mask = slots_.size() - 1;
    for (size_t i = static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> shift_);; i = (i + 1) & mask)
      if (slots_[i].key == k || slots_[i].key == kEmpty) return &slots_[i];
  }
  std::vector<Slot> slots_;
  unsigned shift_ = 64;
  size_t used_ = 0;
};

}  // namespace fenx::tok
