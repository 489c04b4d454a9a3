/*
 * Cuts a word into pieces by greedy longest match. tokenize tries the longest span from the
 * current character first and shrinks it, prefixing every piece after the first with the
 * continuation prefix; from_json supplies the settings with their defaults.
 */
#include "wordpiece_model.h"

#include "json_fields.h"
#include "unicode_chars.h"

namespace fenx::tok {

Result<std::unique_ptr<Model>> WordPieceModel::from_json(const JsonValue& v) {
  auto m = std::make_unique<WordPieceModel>();
  const JsonValue* vocab = v.find("vocab");
  if (!vocab) return make_error("WordPiece model needs a \"vocab\"");
  auto parsed = Vocab::from_object(*vocab);
  if (!parsed) return std::move(parsed).take_error();
  m->vocab_ = std::move(*parsed);
  auto unk = field_string(v, "unk_token", "[UNK]");
  auto prefix = field_string(v, "continuing_subword_prefix", "##");
  auto max_chars = field_u32(v, "max_input_chars_per_word", 100);
  if (!unk) return std::move(unk).take_error();
  if (!prefix) return std::move(prefix).take_error();
  if (!max_chars) return std::move(max_chars).take_error();
  m->unk_token_ = *unk;
  m->prefix_ = *prefix;
  m->max_chars_ = *max_chars;
  return std::unique_ptr<Model>(std::move(m));
}

Status WordPieceModel::tokenize(std::string_view word, std::vector<uint32_t>& ids) const {
  auto unknown = [&]() -> Status {
    auto id = vocab_.find(unk_token_);
    if (!id) return make_error("the unknown token \"" + unk_token_ + "\" is missing from the vocabulary");
    ids.push_back(*id);
    return {};
  };
  // The limit counts characters, not bytes; a longer word becomes one unknown id without any
  // matching.
  if (count_chars(word) > max_chars_) return unknown();
  // Character boundaries, so that candidate pieces shrink one character at a time.
  std::vector<size_t> bounds;
  for (size_t i = 0; i < word.size();) {
    bounds.push_back(i);
    next_char(word, i);
  }
  bounds.push_back(word.size());
  size_t before = ids.size();
  std::string candidate;
  size_t start = 0;  // index into bounds
  while (start + 1 < bounds.size()) {
    bool found = false;
    // With pieces "un", "##aff" and "##able", "unaffable" gives un, then ##aff, then ##able, each
    // the longest match at its start.
    for (size_t end = bounds.size() - 1; end > start; --end) {
      candidate.clear();
      if (start > 0) candidate += prefix_;
      candidate.append(word.substr(bounds[start], bounds[end] - bounds[start]));
      if (auto id = vocab_.find(candidate)) {
        ids.push_back(*id);
        start = end;
        found = true;
        break;
      }
    }
    if (!found) {
      // Pieces already pushed for this word are dropped, so a word with any unmatched part yields
      // exactly one unknown id.
      ids.resize(before);
      return unknown();
    }
  }
  return {};
}

}  // namespace fenx::tok
