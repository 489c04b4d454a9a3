#include "vault/search_terms.h"

#include "util/text.h"
#include "util/unicode_case.h"

namespace vandu {
namespace {

// How the word index treats a character of a query word.
enum class CharRole {
  Word,       // part of a word (letters and digits of spaced scripts)
  Separator,  // splits words, the same in stored text and in the query
  Unspaced,   // a script written without spaces: one index word per run
  Dropped,    // a symbol or emoji, which the word index never holds
};

struct RoleRange {
  char32_t first;
  char32_t last;
  CharRole role;
};

// Non-ASCII ranges that are not word characters, in code point order; every
// other non-ASCII character is taken as a letter, as the index takes it.
constexpr RoleRange kRoleRanges[] = {
    {0x00A0, 0x00A8, CharRole::Separator},  // no-break space, ¡ ¢ £ ¤ ¥ ¦ § ¨
    {0x00A9, 0x00A9, CharRole::Dropped},    // ©
    {0x00AB, 0x00AD, CharRole::Separator},  // « ¬ soft hyphen
    {0x00AE, 0x00AE, CharRole::Dropped},    // ®
    {0x00AF, 0x00B1, CharRole::Separator},  // ¯ ° ±
    {0x00B4, 0x00B4, CharRole::Separator},  {0x00B6, 0x00B8, CharRole::Separator},
    {0x00BB, 0x00BB, CharRole::Separator},  {0x00BF, 0x00BF, CharRole::Separator},
    {0x00D7, 0x00D7, CharRole::Separator},  {0x00F7, 0x00F7, CharRole::Separator},
    {0x0E00, 0x0EFF, CharRole::Unspaced},   // Thai, Lao
    {0x0F00, 0x0FFF, CharRole::Unspaced},   // Tibetan
    {0x1000, 0x109F, CharRole::Unspaced},   // Myanmar
    {0x1100, 0x11FF, CharRole::Unspaced},   // Hangul jamo
    {0x1780, 0x17FF, CharRole::Unspaced},   // Khmer
    {0x1950, 0x19FF, CharRole::Unspaced},   // Tai Le, New Tai Lue, Khmer symbols
    {0x1A20, 0x1AAF, CharRole::Unspaced},   // Tai Tham
    {0x2000, 0x206F, CharRole::Separator},  // general punctuation, spaces, format characters
    {0x20A0, 0x20CF, CharRole::Dropped},    // currency signs
    {0x2190, 0x2BFF, CharRole::Dropped},    // arrows, operators, technical, shapes, dingbats
    {0x2E00, 0x2E7F, CharRole::Separator},  // supplemental punctuation
    {0x2E80, 0x2FDF, CharRole::Unspaced},   // CJK radicals
    {0x3000, 0x303F, CharRole::Unspaced},   // CJK symbols and punctuation
    {0x3040, 0x31FF, CharRole::Unspaced},   // kana, bopomofo, Hangul compatibility jamo
    {0x3200, 0x4DBF, CharRole::Unspaced},   // enclosed CJK, CJK extension A
    {0x4DC0, 0x4DFF, CharRole::Dropped},    // hexagram symbols
    {0x4E00, 0x9FFF, CharRole::Unspaced},   // CJK unified ideographs
    {0xA000, 0xA4CF, CharRole::Unspaced},   // Yi
    {0xA960, 0xA97F, CharRole::Unspaced},   // Hangul jamo extension A
    {0xAA60, 0xAA7F, CharRole::Unspaced},   // Myanmar extension A
    {0xAC00, 0xD7FF, CharRole::Unspaced},   // Hangul syllables, jamo extension B
    {0xF900, 0xFAFF, CharRole::Unspaced},   // CJK compatibility ideographs
    {0xFE00, 0xFE0F, CharRole::Dropped},    // variation selectors (emoji presentation)
    {0xFE10, 0xFE1F, CharRole::Separator},  // vertical forms
    {0xFE30, 0xFE4F, CharRole::Unspaced},   // CJK compatibility forms
    {0xFE50, 0xFE6F, CharRole::Separator},  // small forms
    {0xFEFF, 0xFEFF, CharRole::Separator},  // byte order mark
    {0xFF01, 0xFF0F, CharRole::Separator},  // fullwidth punctuation
    {0xFF1A, 0xFF20, CharRole::Separator},  {0xFF3B, 0xFF40, CharRole::Separator},
    {0xFF5B, 0xFF64, CharRole::Separator},  {0xFF65, 0xFFDC, CharRole::Unspaced},  // halfwidth kana, Hangul
    {0xFFE0, 0xFFEF, CharRole::Dropped},                                           // fullwidth signs
    {0xFFF0, 0xFFFF, CharRole::Dropped},     // specials, replacement character
    {0x16FE0, 0x18DFF, CharRole::Unspaced},  // Tangut, Khitan
    {0x1AFF0, 0x1B2FF, CharRole::Unspaced},  // kana supplement and extensions, Nüshu
    {0x1D000, 0x1D24F, CharRole::Dropped},   // musical symbols
    {0x1D300, 0x1D35F, CharRole::Dropped},   // Tai Xuan Jing symbols
    {0x1F000, 0x1FBFF, CharRole::Dropped},   // tiles, cards, enclosed, emoji, pictographs
    {0x20000, 0x3FFFF, CharRole::Unspaced},  // CJK extensions B onwards
    {0xE0000, 0xE007F, CharRole::Dropped},   // tag characters (emoji flags)
};

bool is_ascii_word(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

CharRole role_of(char32_t code) {
  for (const RoleRange& range : kRoleRanges) {
    if (code < range.first) break;
    if (code <= range.last) return range.role;
  }
  return CharRole::Word;
}

// The scalar value of the well-formed sequence of `length` bytes at text[i].
char32_t decode_at(std::string_view text, std::size_t i, std::size_t length) {
  static constexpr unsigned char kLeadMasks[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code = static_cast<unsigned char>(text[i]) & kLeadMasks[length];
  for (std::size_t k = 1; k < length; ++k)
    code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return code;
}

struct PieceRoles {
  bool word = false;     // holds a character the word index keeps
  bool literal = false;  // holds one the word index cannot find on its own
};

PieceRoles roles_of(std::string_view piece) {
  PieceRoles roles;
  for (std::size_t i = 0; i < piece.size();) {
    const std::size_t length = utf8_sequence_length(piece, i);
    if (length <= 1) {
      // ASCII letters and digits are words, other ASCII separates; a stray
      // byte (no valid UTF-8) is left to the index.
      roles.word = roles.word || (length == 1 ? is_ascii_word(piece[i]) : true);
      i += 1;
      continue;
    }
    switch (role_of(decode_at(piece, i, length))) {
      case CharRole::Word:
        roles.word = true;
        break;
      case CharRole::Separator:
        break;
      case CharRole::Unspaced:
      case CharRole::Dropped:
        roles.literal = true;
        break;
    }
    i += length;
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

SearchTerms search_terms(std::string_view lowered_text) {
  SearchTerms terms;
  for (std::string_view piece : split_unicode_space(lowered_text)) {
    const PieceRoles roles = roles_of(piece);
    if (roles.literal) {
      terms.literals.emplace_back(piece);
    } else if (roles.word) {
      // The index tokenizes the phrase as it tokenized the stored text; the
      // star makes its last word a prefix.
      terms.words.push_back(quoted(piece) + "*");
    }
  }
  return terms;
}

std::string trigram_phrase(std::string_view literal) { return quoted(literal); }

}  // namespace vandu
