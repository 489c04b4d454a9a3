/*
 * Looks up each word whole in a token-to-id vocabulary. A word that is not found becomes the id of
 * the unknown token, which defaults to "<unk>".
 */
#include "wordlevel_model.h"

#include "json_fields.h"

namespace fenx::tok {

Result<std::unique_ptr<Model>> WordLevelModel::from_json(const JsonValue& v) {
  auto m = std::make_unique<WordLevelModel>();
  const JsonValue* vocab = v.find("vocab");
  if (!vocab) return make_error("WordLevel model needs a \"vocab\"");
  auto parsed = Vocab::from_object(*vocab);
  if (!parsed) return std::move(parsed).take_error();
  m->vocab_ = std::move(*parsed);
  auto unk = field_string(v, "unk_token", "<unk>");
  if (!unk) return std::move(unk).take_error();
  m->unk_token_ = *unk;
  return std::unique_ptr<Model>(std::move(m));
}

Status WordLevelModel::tokenize(std::string_view word, std::vector<uint32_t>& ids) const {
  if (auto id = vocab_.find(word)) {
    ids.push_back(*id);
    return {};
  }
  if (auto unk = vocab_.find(unk_token_)) {
    ids.push_back(*unk);
    return {};
  }
  // The unknown token is checked only here, so a vocabulary without it loads but fails on the
  // first unknown word.
  return make_error("the unknown token \"" + unk_token_ + "\" is missing from the vocabulary");
}

}  // namespace fenx::tok
