#include "vault/search_terms.h"

#include <utf8proc.h>

#include <algorithm>

#include "util/code_ranges.h"
#include "util/text.h"
#include "util/unicode_case.h"

namespace vandu {
namespace {

// Scripts written without spaces between words (Unicode's line-breaking
// classes SA and ID) and Hangul, whose words take their endings without a
// space: the word index keeps a whole run as one word, so a word inside the
// run is found only as a substring.
constexpr CodeRange kUnspacedScripts[] = {
    {0x0E00, 0x0EFF},    // Thai, Lao
    {0x0F00, 0x0FFF},    // Tibetan
    {0x1000, 0x109F},    // Myanmar
    {0x1100, 0x11FF},    // Hangul jamo
    {0x1780, 0x17FF},    // Khmer
    {0x1950, 0x19FF},    // Tai Le, New Tai Lue, Khmer symbols
    {0x1A20, 0x1AAF},    // Tai Tham
    {0x2E80, 0x2FDF},    // CJK radicals
    {0x3000, 0x303F},    // CJK symbols and punctuation
    {0x3040, 0x31FF},    // kana, bopomofo, Hangul compatibility jamo
    {0x3200, 0x4DBF},    // enclosed CJK, CJK extension A
    {0x4E00, 0x9FFF},    // CJK unified ideographs
    {0xA000, 0xA4CF},    // Yi
    {0xA960, 0xA97F},    // Hangul jamo extension A
    {0xA9E0, 0xA9FF},    // Myanmar extension B
    {0xAA60, 0xAADF},    // Myanmar extension A, Tai Viet
    {0xAC00, 0xD7FF},    // Hangul syllables, jamo extension B
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE30, 0xFE4F},    // CJK compatibility forms
    {0xFF65, 0xFFDC},    // halfwidth kana, Hangul
    {0x11700, 0x1174F},  // Ahom
    {0x16FE0, 0x18DFF},  // Tangut, Khitan
    {0x1AFF0, 0x1B2FF},  // kana supplement and extensions, Nushu
    {0x20000, 0x3FFFF},  // CJK extensions B onwards
};

bool is_unspaced(char32_t code) { return in_ranges(code, kUnspacedScripts); }

// Marks that build emoji and symbols rather than words: variation
// selectors (text or emoji form) and the enclosing marks (keycaps).
constexpr CodeRange kSymbolMarks[] = {
    {0x180B, 0x180F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xE0100, 0xE01EF}};

bool is_symbol_mark(char32_t code) { return in_ranges(code, kSymbolMarks); }

// A character the word index leaves out that separates words for a reader
// too: white space, punctuation, controls, and a mark on a letter the index
// keeps (Indic vowel signs and viramas, which some tokenizers split words
// at, in the query as in the stored text). Any other character it leaves
// out (a symbol, an emoji, a joiner, selector or keycap of an emoji) is
// something the user wants to find.
bool separates(char32_t code, bool after_word) {
  if (code < 0x80) return true;  // ASCII letters and digits are inside words; the rest separates
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code))) {
    case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
    case UTF8PROC_CATEGORY_CC:
      return true;
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
      return after_word && !is_symbol_mark(code);
    default:
      return false;
  }
}

// A symbol or emoji that the index keeps (a tokenizer such as "ascii" keeps
// every non-ASCII character) is kept glued to the words around it, so it
// too is found only as a substring.
bool is_letter_digit_or_mark(char32_t code) {
  if (code < 0x80) return true;
  const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(code));
  return category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_NO;
}

bool is_mark(char32_t code) {
  const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(code));
  return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
         category == UTF8PROC_CATEGORY_ME;
}

struct PieceRoles {
  bool word = false;     // the word index holds some of it
  bool literal = false;  // some of it only a substring search finds
};

PieceRoles roles_of(std::string_view piece, const WordSpans& word_spans) {
  PieceRoles roles;
  const std::vector<TokenSpan> spans = word_spans(piece);
  roles.word = !spans.empty();
  std::size_t span = 0;
  bool after_word = false;  // the last character was kept, or a mark on one
  for (std::size_t i = 0; i < piece.size();) {
    utf8proc_int32_t code = -1;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(piece.data() + i);
    utf8proc_ssize_t length = utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(piece.size() - i), &code);
    if (length <= 0) length = 1;
    while (span < spans.size() && spans[span].end <= i) ++span;
    const bool inside = span < spans.size() && spans[span].start <= i;
    if (code >= 0) {
      const auto scalar = static_cast<char32_t>(code);
      if (inside ? is_unspaced(scalar) || !is_letter_digit_or_mark(scalar) : !separates(scalar, after_word))
        roles.literal = true;
      after_word = inside || (after_word && is_mark(scalar));
    } else {
      after_word = false;
    }
    i += static_cast<std::size_t>(length);
  }
  return roles;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::vector<std::string> canonical_forms(std::string_view piece) {
  std::vector<std::string> forms{unicode_composed(piece)};
  std::string decomposed = unicode_decomposed(piece);
  if (decomposed != forms.front()) forms.push_back(std::move(decomposed));
  return forms;
}

SearchTerms search_terms(std::string_view lowered_text, const WordSpans& word_spans,
                         const WordTexts& word_texts) {
  SearchTerms terms;
  for (std::string_view piece : split_unicode_space(lowered_text)) {
    const PieceRoles roles = roles_of(piece, word_spans);
    if (roles.literal) {
      terms.literals.emplace_back(piece);
    } else if (roles.word) {
      // The index tokenizes the phrase as it tokenized the stored text; the
      // star makes its last word a prefix. The form typed comes first; a
      // form is added only when the index holds it as other words.
      std::vector<std::string> forms{std::string(piece)};
      std::vector<std::vector<std::string>> held;
      if (auto typed = word_texts(piece)) {
        held.push_back(std::move(*typed));
        for (std::string& form : canonical_forms(piece)) {
          auto words = word_texts(form);
          if (!words || std::find(held.begin(), held.end(), *words) != held.end()) continue;
          held.push_back(std::move(*words));
          forms.push_back(std::move(form));
        }
      }
      std::string expression;
      for (const std::string& form : forms) {
        if (!expression.empty()) expression += " OR ";
        terms.phrases.push_back(quoted(std::string_view(form)) + "*");
        expression += terms.phrases.back();
      }
      terms.words.push_back(forms.size() > 1 ? "(" + expression + ")" : expression);
    }
  }
  return terms;
}

std::string words_match(const std::vector<std::string>& words) {
  const bool grouped =
      std::any_of(words.begin(), words.end(), [](const std::string& word) { return word.starts_with('('); });
  std::string expression;
  for (const std::string& word : words) {
    if (!expression.empty()) expression += grouped ? " AND " : " ";
    expression += word;
  }
  return expression;
}

std::string trigram_phrase(std::string_view literal) {
  std::string expression;
  for (const std::string& form : canonical_forms(literal)) {
    if (!expression.empty()) expression += " OR ";
    expression += quoted(std::string_view(form));
  }
  return expression;
}

}  // namespace vandu
