#pragma once
// Byte-pair encoding: a word starts as its characters and the ranked merges
// are applied, lowest rank first, until none applies.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "merge_table.h"
#include "model.h"
#include "vocab.h"
#include "word_cache.h"

namespace fenx::tok {

// The two token texts of one merge line.
struct MergeText {
  std::string_view a, b;
};

class BpeModel : public Model {
 public:
  static Result<std::unique_ptr<Model>> from_json(const JsonValue& v);

  Status tokenize(std::string_view word, std::vector<uint32_t>& ids) const override;
  std::optional<uint32_t> token_to_id(std::string_view token) const override { return vocab_.find(token); }
  std::optional<std::string_view> id_to_token(uint32_t id) const override { return vocab_.token(id); }
  size_t vocab_size() const override { return vocab_.size(); }

 private:
  Status load_merges(const std::vector<MergeText>& texts);
  Status merge_word(std::string_view word, std::vector<uint32_t>& ids) const;
  const Merge* find_merge(uint32_t a, uint32_t b) const { return merges_.find(a, b); }

  Vocab vocab_;
  MergeTable merges_;
  // Ids of the single characters, when no prefix or suffix changes them.
  std::unordered_map<char32_t, uint32_t> char_ids_;
  std::optional<uint32_t> unk_id_;
  std::string unk_token_;
  std::string prefix_;
  std::string suffix_;
  bool fuse_unk_ = false;
  bool byte_fallback_ = false;
  bool ignore_merges_ = false;
  // Ids of the "<0xNN>" tokens, -1 where the vocabulary lacks one.
  int64_t byte_ids_[256] = {};
  mutable WordCache cache_;
};

}  // namespace fenx::tok
