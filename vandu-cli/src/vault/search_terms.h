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
//   // terms.words    == {"\"print(x)\"*"}
//   // terms.literals == {"タワー"}
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vault/word_tokenizer.h"

namespace vandu {

struct SearchTerms {
  // FTS5 prefix phrases for the word index, in query order.
  std::vector<std::string> words;
  // Query words (already lower-cased) to be found as substrings, in order.
  std::vector<std::string> literals;
};

// How the word index splits a text into words (vault/word_tokenizer.h).
using WordSpans = std::function<std::vector<TokenSpan>(std::string_view)>;

// For lower-cased text: its white-space separated pieces as word phrases or
// literal runs, by what `word_spans` says the word index keeps of each. A
// piece is a literal when the index leaves out a character of it that is
// no separator (a symbol, an emoji) or keeps one of a script written
// without spaces; a word phrase when the index keeps some of it; and left
// out when it is only separators (ASCII punctuation, say).
SearchTerms search_terms(std::string_view lowered_text, const WordSpans& word_spans = default_word_spans);

// A literal as a trigram-index phrase: quoted, with quotes doubled. The
// trigram index finds no run shorter than three characters: see
// kMinTrigramChars.
std::string trigram_phrase(std::string_view literal);
inline constexpr std::size_t kMinTrigramChars = 3;

}  // namespace vandu
