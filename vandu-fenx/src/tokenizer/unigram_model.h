#pragma once
// Unigram: of all ways to cut a word into vocabulary pieces, the one with the
// highest total log-probability (Viterbi over the lattice of pieces).
#include "model.h"
#include "vocab.h"

namespace fenx::tok {

class UnigramModel : public Model {
 public:
  static Result<std::unique_ptr<Model>> from_json(const JsonValue& v);

  Status tokenize(std::string_view word, std::vector<uint32_t>& ids) const override;
  std::optional<uint32_t> token_to_id(std::string_view token) const override { return vocab_.find(token); }
  std::optional<std::string_view> id_to_token(uint32_t id) const override { return vocab_.token(id); }
  size_t vocab_size() const override { return vocab_.size(); }

 private:
  void push_unknown(std::string_view text, std::vector<uint32_t>& ids) const;

  Vocab vocab_;
  std::vector<double> scores_;
  std::optional<uint32_t> unk_id_;
  double min_score_ = 0;
  size_t max_piece_bytes_ = 0;
  bool byte_fallback_ = false;
};

}  // namespace fenx::tok
