#pragma once
// The result of encoding one input: token ids with their per-token masks.
#include <cstdint>
#include <vector>

namespace fenx::tok {

struct Encoding {
  std::vector<uint32_t> ids;
  // 0 for the first sequence of a pair, 1 for the second (as the file's
  // post-processor assigns them).
  std::vector<uint32_t> type_ids;
  // 1 for real tokens, 0 for padding.
  std::vector<uint32_t> attention_mask;
  // 1 for tokens the post-processor or padding added.
  std::vector<uint32_t> special_tokens_mask;

  size_t size() const { return ids.size(); }
  void push(uint32_t id, uint32_t type_id, bool special) {
    ids.push_back(id);
    type_ids.push_back(type_id);
    attention_mask.push_back(1);
    special_tokens_mask.push_back(special ? 1 : 0);
  }
  void append(const Encoding& other) {
    ids.insert(ids.end(), other.ids.begin(), other.ids.end());
    type_ids.insert(type_ids.end(), other.type_ids.begin(), other.type_ids.end());
    attention_mask.insert(attention_mask.end(), other.attention_mask.begin(), other.attention_mask.end());
    special_tokens_mask.insert(special_tokens_mask.end(), other.special_tokens_mask.begin(),
                               other.special_tokens_mask.end());
  }
};

}  // namespace fenx::tok
