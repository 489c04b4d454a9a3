#pragma once
// Remembers the ids of words already encoded. Text repeats words all the
// time, so most words are looked up instead of merged again. Safe to share
// between threads.
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vocab.h"

namespace fenx::tok {

class WordCache {
 public:
  // Long words rarely repeat; keeping them would only fill the cache.
  static constexpr size_t kMaxWordBytes = 256;
  static constexpr size_t kCapacity = 10000;

  // Appends the cached ids and returns true when the word is known.
  bool lookup(std::string_view word, std::vector<uint32_t>& ids) const {
    if (word.size() > kMaxWordBytes) return false;
    std::shared_lock lock(mutex_);
    auto it = map_.find(word);
    if (it == map_.end()) return false;
    ids.insert(ids.end(), it->second.begin(), it->second.end());
    return true;
  }
  void store(std::string_view word, const uint32_t* ids, size_t n) {
    if (word.size() > kMaxWordBytes) return;
    std::unique_lock lock(mutex_);
    if (map_.size() >= kCapacity) return;
    map_.emplace(std::string(word), std::vector<uint32_t>(ids, ids + n));
  }

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, std::vector<uint32_t>, TextHash, std::equal_to<>> map_;
};

}  // namespace fenx::tok
