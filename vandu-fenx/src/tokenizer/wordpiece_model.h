#pragma once
// WordPiece: greedy longest match from the start of the word, later pieces
// carrying the continuation prefix; a word with any unmatched part is unknown.
#include "model.h"
#include "vocab.h"

namespace fenx::tok {

class WordPieceModel : public Model {
 public:
  static Result<std::unique_ptr<Model>> from_json(const JsonValue& v);

  Status tokenize(std::string_view word, std::vector<uint32_t>& ids) const override;
  std::optional<uint32_t> token_to_id(std::string_view token) const override { return vocab_.find(token); }
  std::optional<std::string_view> id_to_token(uint32_t id) const override { return vocab_.token(id); }
  size_t vocab_size() const override { return vocab_.size(); }

 private:
  Vocab vocab_;
  std::string unk_token_;
  std::string prefix_;
  size_t max_chars_ = 100;
};

}  // namespace fenx::tok
