#pragma once
// The words of a search, turned into what the vault's two indexes can find.
//
// The word index (`vandus_fts`) splits stored text into words with its own
// tokenizer (vault/word_tokenizer.h), by default runs of letters and
// digits, so "foo(bar)" is stored as the two words foo and bar side by side. A query word is therefore handed
// to the index as one quoted phrase with every character kept: the index splits the phrase with the same
// tokenizer it split the text with, and "print(os.getcwd())", "localhost:8080" or "std::vector" find exactly
// the runs of words that the items hold. Only the double quote needs escaping inside a phrase; it is doubled.
//
// Some text that tokenizer cannot split as a reader does: scripts written
// without spaces (Chinese, Japanese, Thai, Khmer...) become one word per
// run, so a word inside the run is never found; symbols and emoji are
// dropped as separators, so they are never found at all, or (by a tokenizer
// that keeps them) glued to the words beside them. A query word
// holding such characters is searched as a substring instead, through the
// trigram index (`vandus_tri`), which holds the same text.
//
//   auto terms = search_terms("print(x) タワー");
//   // terms.words    == {"\"print(x)\"*"}, as terms.phrases
//   // terms.literals == {"タワー"}
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vault/word_tokenizer.h"

namespace vandu {

struct SearchTerms {
  // What the word index is asked for each query word, in query order: its
  // FTS5 prefix phrase, or the phrases of its composed and decomposed forms
  // joined by OR in parentheses when the index holds the two forms as
  // different words.
  std::vector<std::string> words;
  // Every phrase of `words`, in order: what bm25 sums over.
  std::vector<std::string> phrases;
  // Query words (already lower-cased) to be found as substrings, in order.
  std::vector<std::string> literals;
};

// A letter with a mark may be stored precomposed or as its base and the
// combining mark (NFC or NFD, as macOS names files): the trigram index keeps
// both as typed, and neither is found by the other form. A literal is
// therefore looked up in both: these are its composed form, and its
// decomposed form when that differs.
std::vector<std::string> canonical_forms(std::string_view piece);

// How the word index splits a text into words (vault/word_tokenizer.h).
using WordSpans = std::function<std::vector<TokenSpan>(std::string_view)>;
// The words the index holds for a text, as its tokenizer folds them; none
// when that is not known, and the two forms of a word are then taken to
// read alike.
using WordTexts = std::function<std::optional<std::vector<std::string>>(std::string_view)>;
inline std::optional<std::vector<std::string>> unknown_word_texts(std::string_view) { return std::nullopt; }

// For lower-cased text: its white-space separated pieces as word phrases or
// literal runs, by what `word_spans` says the word index keeps of each. A
// piece is a literal when the index leaves out a character of it that is
// no separator (a symbol, an emoji) or keeps one of a script written
// without spaces; a word phrase when the index keeps some of it; and left
// out when it is only separators (ASCII punctuation, say).
//
// A word is stored as it was typed, composed or decomposed. Where the
// index's tokenizer folds both forms into the same words (unicode61 takes
// the marks off Latin letters), the phrase as typed finds both; where it
// does not (Greek and Cyrillic letters with marks, Vietnamese letters with
// two, any mark under "remove_diacritics 0"), `word_texts` shows that and
// the word is asked for in either form. bm25 sums over the phrases of an
// expression: a row holding one form scores exactly as it would for that
// phrase alone, so the forms are never counted twice.
SearchTerms search_terms(std::string_view lowered_text, const WordSpans& word_spans = default_word_spans,
                         const WordTexts& word_texts = unknown_word_texts);

// The word index's match expression for `words` (SearchTerms::words): the
// words side by side, FTS5's implicit AND, or joined by an explicit AND
// when one of them is a group in parentheses, which FTS5 does not join
// implicitly.
std::string words_match(const std::vector<std::string>& words);

// A literal as a trigram-index expression: each of its canonical forms
// quoted, with quotes doubled, joined by OR. The trigram index finds no run
// shorter than three characters: see kMinTrigramChars.
std::string trigram_phrase(std::string_view literal);
inline constexpr std::size_t kMinTrigramChars = 3;

}  // namespace vandu
