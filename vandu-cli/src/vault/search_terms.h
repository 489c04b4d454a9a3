#pragma once
// The words of a search, turned into what the vault's two indexes can find.
//
// The word index (`vandus_fts`) splits stored text into runs of letters and
// digits; everything else separates them, so "foo(bar)" is stored as the
// two words foo and bar side by side. A query word is therefore handed to
// the index as one quoted phrase with every character kept: the index splits
// the phrase with the same tokenizer it split the text with, and
// "print(os.getcwd())", "localhost:8080" or "std::vector" find exactly the
// runs of words that the items hold. Only the double quote needs escaping
// inside a phrase; it is doubled.
//
// Some text that tokenizer cannot split as a reader does: scripts written
// without spaces (Chinese, Japanese, Thai, Khmer...) become one word per
// run, so a word inside the run is never found, and symbols and emoji are
// dropped as separators, so they are never found at all. A query word
// holding such characters is searched as a substring instead, through the
// trigram index (`vandus_tri`), which holds the same text.
//
//   auto terms = search_terms("print(x) タワー");
//   // terms.words    == {"\"print(x)\"*"}
//   // terms.literals == {"タワー"}
#include <string>
#include <string_view>
#include <vector>

namespace vandu {

struct SearchTerms {
  // FTS5 prefix phrases for the word index, in query order.
  std::vector<std::string> words;
  // Query words (already lower-cased) to be found as substrings, in order.
  std::vector<std::string> literals;
};

// For lower-cased text: its white-space separated pieces as word phrases or
// literal runs. A piece with neither a letter or digit nor any character
// the word index would drop (only ASCII punctuation, say) is left out.
SearchTerms search_terms(std::string_view lowered_text);

// A literal as a trigram-index phrase: quoted, with quotes doubled. The
// trigram index finds no run shorter than three characters: see
// kMinTrigramChars.
std::string trigram_phrase(std::string_view literal);
inline constexpr std::size_t kMinTrigramChars = 3;

}  // namespace vandu
