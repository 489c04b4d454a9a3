#pragma once
// How the vault's word index (`vandus_fts`) splits text into words, asked of
// the index's own tokenizer: the one its declaration names ("tokenize=",
// FTS5's unicode61 when it names none), with the same arguments, through
// FTS5's tokenizer interface. A query word is searched in that index only
// when the index keeps what the word holds, and which characters it keeps
// (letters and digits of which Unicode version, diacritics, "tokenchars")
// is the tokenizer's business, not a table of ours.
//
//   WordTokenizer words(db);                  // once per search
//   auto spans = words.spans("print(x)");     // {0, 5}, {6, 7}
//   auto held = words.words("Café");          // {"cafe"} by unicode61
//
// When the tokenizer cannot be had (no FTS5, no such table, a tokenizer of
// the app's own that this process does not know), the spans follow
// unicode61's documented default: runs of letters, digits and private-use
// characters (Unicode categories L*, N*, Co).
#include <sqlite3.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vault/vault_db.h"

namespace vandu {

// The bytes [start, end) of one word of a text.
struct TokenSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const TokenSpan&) const = default;
};

// The words of `text` by unicode61's default categories.
std::vector<TokenSpan> default_word_spans(std::string_view text);

// The tokenizer and its arguments as a "tokenize=" option of an FTS5
// declaration gives them ("porter unicode61" gives porter, then unicode61;
// quoted words lose their quotes); the default, unicode61, when the
// declaration (a CREATE VIRTUAL TABLE statement) names none. Empty when
// the declaration cannot be read as an FTS5 one.
std::vector<std::string> declared_tokenizer(std::string_view declaration);

class WordTokenizer {
 public:
  // Looks up the word index's tokenizer on `db`, which must outlive this.
  explicit WordTokenizer(VaultDb& db);
  ~WordTokenizer();
  WordTokenizer(const WordTokenizer&) = delete;
  WordTokenizer& operator=(const WordTokenizer&) = delete;

  // The words of `text` as the index reads a query.
  std::vector<TokenSpan> spans(std::string_view text) const;
  // The words of `text` as the index holds them (folded as its tokenizer
  // folds them); none when the tokenizer cannot be had.
  std::optional<std::vector<std::string>> words(std::string_view text) const;

 private:
  fts5_tokenizer methods_{};
  Fts5Tokenizer* tokenizer_ = nullptr;
};

}  // namespace vandu
