#include "stage_a/ascii_scanners.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "util/linear_regex.h"

namespace fenx {

namespace {

constexpr size_t kNotFound = std::string_view::npos;

enum ByteClass : unsigned char {
  kSpace = 1,    // \s
  kWord = 2,     // \w
  kKeyByte = 4,  // a letter, digit, _ . or -
  kDigit = 8,    // \d
};

constexpr std::array<unsigned char, 256> make_byte_classes() {
  std::array<unsigned char, 256> classes{};
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    if (narrow_is_space(c)) classes[byte] |= kSpace;
    if (narrow_is_word(c)) classes[byte] |= kWord;
    if (narrow_is_digit(c)) classes[byte] |= kDigit;
    const bool ascii_alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (ascii_alnum || c == '_' || c == '.' || c == '-') classes[byte] |= kKeyByte;
  }
  return classes;
}

constexpr std::array<unsigned char, 256> kByteClasses = make_byte_classes();

bool is_space(char c) { return (kByteClasses[static_cast<unsigned char>(c)] & kSpace) != 0; }
bool is_word(char c) { return (kByteClasses[static_cast<unsigned char>(c)] & kWord) != 0; }
bool is_key_byte(char c) { return (kByteClasses[static_cast<unsigned char>(c)] & kKeyByte) != 0; }
bool is_digit_class(char c) { return (kByteClasses[static_cast<unsigned char>(c)] & kDigit) != 0; }
bool is_ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

size_t skip_spaces(std::string_view t, size_t i) {
  while (i < t.size() && is_space(t[i])) ++i;
  return i;
}

size_t skip_words(std::string_view t, size_t i) {
  while (i < t.size() && is_word(t[i])) ++i;
  return i;
}

// Whether the text from i holds `word` compared without case (the word in lower case).
bool caseless_at(std::string_view t, size_t i, std::string_view word) {
  if (i > t.size() || t.size() - i < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    if (lower(t[i + k]) != word[k]) return false;
  }
  return true;
}

bool word_boundary_before(std::string_view t, size_t i) { return i == 0 || !is_word(t[i - 1]); }
bool word_boundary_after(std::string_view t, size_t i) { return i == t.size() || !is_word(t[i]); }

// (?m)[;{}]\s*$
// A match starts at ; { or } and runs over the white space after it to the
// last line end within that white space, so it exists exactly when that
// white space holds a line feed or reaches the end of the text. Matches never
// share their white space, so each such run counts once, for the byte before it.
// Stands for (?m)[;{}]\s*$

bool ends_line_with_punct(std::string_view t, size_t run_start) {
  if (run_start == 0) return false;
  char c = t[run_start - 1];
  return c == ';' || c == '{' || c == '}';
}

bool is_punct_or_low(unsigned char c) {
  return c <= ' ' || c == kNarrowSpace || c == ';' || c == '{' || c == '}';
}

// Calls visit(i), in order, for the line feeds at i >= 1 whose byte before
// is a punctuation mark, at most a blank or the narrowed white space (all
// white space is one of them); stops when
// visit returns false. The other line feeds start a run of white space after
// a byte that is neither, which no match can end.
template <class Visit>
void for_each_feed_after_punct_or_space(std::string_view t, Visit&& visit) {
  size_t i = 1;
#ifdef __SSE2__
  constexpr size_t kBlock = 16;
  const __m128i feeds = _mm_set1_epi8('\n');
  const __m128i blanks = _mm_set1_epi8(' ');
  const __m128i wide_spaces = _mm_set1_epi8(static_cast<char>(kNarrowSpace));
  for (; i + kBlock <= t.size(); i += kBlock) {
    const char* at = t.data() + i;
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    auto feed_bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, feeds)));
    if (feed_bits == 0) continue;
    __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
    __m128i low = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(before, blanks), before),
                               _mm_cmpeq_epi8(before, wide_spaces));
    __m128i punct = _mm_or_si128(
        _mm_cmpeq_epi8(before, _mm_set1_epi8(';')),
        _mm_or_si128(_mm_cmpeq_epi8(before, _mm_set1_epi8('{')), _mm_cmpeq_epi8(before, _mm_set1_epi8('}'))));
    auto wanted = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, punct)));
    for (unsigned hits = feed_bits & wanted; hits != 0; hits &= hits - 1) {
      if (!visit(i + static_cast<size_t>(__builtin_ctz(hits)))) return;
    }
  }
#endif
  for (; i < t.size(); ++i) {
    if (t[i] == '\n' && is_punct_or_low(static_cast<unsigned char>(t[i - 1])) && !visit(i)) return;
  }
}

size_t count_line_end_punct(std::string_view t, size_t cap) {
  if (cap == 0) return 0;
  size_t n = 0;
  size_t done = 0;  // the runs of white space before this were looked at
  bool at_end = false;
  for_each_feed_after_punct_or_space(t, [&](size_t feed) {
    if (feed < done) return true;
    size_t run_start = feed;
    while (run_start > 0 && is_space(t[run_start - 1])) --run_start;
    if (ends_line_with_punct(t, run_start) && ++n == cap) return false;
    done = skip_spaces(t, feed);
    at_end = done == t.size();
    return !at_end;
  });
  if (n == cap || at_end) return n;
  // The white space at the very end, unless it holds a line feed: then it
  // was looked at from its first line feed, or follows a byte that is
  // neither punctuation nor white space.
  size_t run_start = t.size();
  while (run_start > 0 && is_space(t[run_start - 1])) --run_start;
  bool holds_feed = std::memchr(t.data() + run_start, '\n', t.size() - run_start) != nullptr;
  if (!holds_feed && ends_line_with_punct(t, run_start)) ++n;
  return n;
}

// (?m)^[ \t]*[A-Za-z0-9_.-]+:\s
// None of the classes holds the byte that ends the run before it, so a
// match is decided without going back, and each matching line has exactly
// one colon that ends its key: the colon, followed by white space, whose key
// run and blanks before it reach back to a line start. Texts have far fewer
// colons than lines, so the search goes from colon to colon, sixteen bytes
// at a time.
// Stands for (?m)^[ \t]*[A-Za-z0-9_.-]+:\s

// Calls visit(i), in order, for every colon at i followed by a byte that is
// at most a blank or the narrowed white space (all white space is one of
// them); stops when visit returns false.
template <class Visit>
void for_each_colon_before_low_byte(std::string_view t, Visit&& visit) {
  size_t i = 0;
#ifdef __SSE2__
  constexpr size_t kBlock = 16;
  const __m128i colons = _mm_set1_epi8(':');
  const __m128i blanks = _mm_set1_epi8(' ');
  const __m128i wide_spaces = _mm_set1_epi8(static_cast<char>(kNarrowSpace));
  for (; i + kBlock < t.size(); i += kBlock) {
    const char* at = t.data() + i;
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    __m128i low =
        _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(next, blanks), next), _mm_cmpeq_epi8(next, wide_spaces));
    __m128i wanted = _mm_and_si128(_mm_cmpeq_epi8(here, colons), low);
    for (auto hits = static_cast<unsigned>(_mm_movemask_epi8(wanted)); hits != 0; hits &= hits - 1) {
      if (!visit(i + static_cast<size_t>(__builtin_ctz(hits)))) return;
    }
  }
#endif
  for (; i + 1 < t.size(); ++i) {
    const auto next = static_cast<unsigned char>(t[i + 1]);
    if (t[i] == ':' && (next <= ' ' || next == kNarrowSpace) && !visit(i)) return;
  }
}

size_t count_key_lines(std::string_view t, size_t cap) {
  size_t n = 0;
  if (cap == 0) return n;
  for_each_colon_before_low_byte(t, [&](size_t colon) {
    if (!is_space(t[colon + 1])) return true;
    size_t key = colon;
    while (key > 0 && is_key_byte(t[key - 1])) --key;
    if (key == colon) return true;
    size_t line = key;
    while (line > 0 && (t[line - 1] == ' ' || t[line - 1] == '\t')) --line;
    if (line == 0 || t[line - 1] == '\n') ++n;
    return n < cap;
  });
  return n;
}

// (?m)^[ \t]*[A-Za-z][\w'.-]*:[ \t]+\S+[ \t]+\S+[ \t]+\S
// Each class differs from the byte that ends the run before it, so a line
// is decided reading forward once, and it has at most one colon that can
// end its key: the first after its indent, with key bytes only before it.
// The search goes from colon to colon as the key-line count's does; a
// colon's key run is read back only to the colon or other byte before it.
// Stands for (?m)^[ \t]*[A-Za-z][\w'.-]*:[ \t]+\S+[ \t]+\S+[ \t]+\S

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A value of three words after the colon at `colon`: blanks, a word,
// blanks, a word, blanks and the next word's first byte.
bool three_words_after(std::string_view t, size_t colon) {
  size_t i = colon + 1;
  for (int gap = 0; gap < 3; ++gap) {
    const size_t blanks = i;
    while (i < t.size() && is_blank(t[i])) ++i;
    if (i == blanks || i == t.size() || is_space(t[i])) return false;
    if (gap == 2) return true;
    while (i < t.size() && !is_space(t[i])) ++i;
  }
  return false;
}

size_t count_prose_key_lines(std::string_view t, size_t cap) {
  size_t n = 0;
  if (cap == 0) return n;
  auto prose_key_byte = [](char c) { return is_word(c) || c == '\'' || c == '.' || c == '-'; };
  for_each_colon_before_low_byte(t, [&](size_t colon) {
    if (!is_blank(t[colon + 1])) return true;
    size_t key = colon;
    while (key > 0 && prose_key_byte(t[key - 1])) --key;
    if (key == colon || !((t[key] >= 'A' && t[key] <= 'Z') || (t[key] >= 'a' && t[key] <= 'z'))) return true;
    size_t line = key;
    while (line > 0 && is_blank(t[line - 1])) --line;
    if ((line == 0 || t[line - 1] == '\n') && three_words_after(t, colon)) ++n;
    return n < cap;
  });
  return n;
}

// (?m)^\s*(?:[-*+]\s+)?\[[ xX]?\]\s+\S
// Each class differs from the byte that ends the run before it, so a match
// at a line start is decided without going back. The leading white space may
// cross line feeds; the line starts inside it lead to the same bytes after
// it, so when one fails they all do.
// Stands for (?m)^\s*(?:[-*+]\s+)?\[[ xX]?\]\s+\S

// The end of the checkbox match that starts with the leading white space
// ending at i, or kNotFound.
size_t checkbox_end(std::string_view t, size_t i) {
  if (i < t.size() && (t[i] == '-' || t[i] == '*' || t[i] == '+')) {
    size_t spaces = skip_spaces(t, i + 1);
    if (spaces == i + 1) return kNotFound;
    i = spaces;
  }
  if (i >= t.size() || t[i] != '[') return kNotFound;
  ++i;
  if (i < t.size() && (t[i] == ' ' || t[i] == 'x' || t[i] == 'X')) ++i;
  if (i >= t.size() || t[i] != ']') return kNotFound;
  size_t spaces = skip_spaces(t, i + 1);
  if (spaces == i + 1 || spaces == t.size()) return kNotFound;
  return spaces + 1;
}

// The next box ("[]", "[ ]", "[x]" or "[X]") at or after `from`, or kNotFound.
size_t next_box(std::string_view t, size_t from) {
  for (size_t open = t.find('[', from); open != kNotFound; open = t.find('[', open + 1)) {
    size_t close = open + 1;
    if (close < t.size() && (t[close] == ' ' || t[close] == 'x' || t[close] == 'X')) ++close;
    if (close < t.size() && t[close] == ']') return open;
  }
  return kNotFound;
}

bool is_lead_byte(char c) { return is_space(c) || c == '-' || c == '*' || c == '+'; }

// Every match holds a box, with only white space and bullet marks between
// its line start and the box, so the search goes from box to box: a line
// start before the last other byte ahead of a box cannot reach it.
size_t count_checkbox_lines(std::string_view t, size_t cap) {
  size_t n = 0;
  size_t from = 0;  // no match starts before this
  size_t box = kNotFound;
  // The first line feed at or after `feed_from`, kept for the boxes after
  // it: looked for again from each box that does not start a line, it made
  // a line of many boxes cost the square of its length.
  size_t feed_from = 0;
  size_t feed = kNotFound;
  bool feed_known = false;
  auto line_start_after = [&](size_t i) {
    if (!feed_known || i < feed_from || (feed != kNotFound && i > feed)) {
      feed = t.find('\n', i);
      feed_from = i;
      feed_known = true;
    }
    return feed == kNotFound ? kNotFound : feed + 1;
  };
  while (n < cap) {
    size_t lead = from;  // the bytes from here to the box are white space or bullets
    if (box == kNotFound || box < from) {
      box = next_box(t, from);
      if (box == kNotFound) break;
      lead = box;
      while (lead > from && is_lead_byte(t[lead - 1])) --lead;
    }
    size_t line = lead == 0 || t[lead - 1] == '\n' ? lead : line_start_after(lead);
    if (line == kNotFound || line > box) {
      from = box + 1;
      continue;
    }
    size_t lead_end = skip_spaces(t, line);
    size_t end = checkbox_end(t, lead_end);
    if (end != kNotFound) {
      ++n;
      from = end;
    } else {
      // The line starts up to the end of the leading white space fail alike.
      from = lead_end + 1;
    }
  }
  return n;
}

// (?m)^\[[^\]\n]+\]\s*$
// The bracketed run cannot hold the closing bracket, so it is the longest
// run; after it, the white space must hold a line feed or reach the end.
// Stands for (?m)^\[[^\]\n]+\]\s*$

bool has_ini_section(std::string_view t) {
  for (size_t open = t.find('['); open != kNotFound; open = t.find('[', open + 1)) {
    if (open > 0 && t[open - 1] != '\n') continue;
    size_t close = open + 1;
    while (close < t.size() && t[close] != ']' && t[close] != '\n') ++close;
    if (close == open + 1 || close == t.size() || t[close] != ']') continue;
    size_t run_end = skip_spaces(t, close + 1);
    if (run_end == t.size()) return true;
    const char* first = t.data() + close + 1;
    if (std::memchr(first, '\n', run_end - (close + 1)) != nullptr) return true;
  }
  return false;
}

// A match is a whole word (a longest run of \w bytes) that is a key word.
// Stands for
// (?m)\b(fn|def|function|class|struct|impl|import|return|const|let|var|pub|void|if|else|for|while)\b
constexpr std::string_view kCodeKeywords[] = {"fn",     "def",    "function", "class", "struct", "impl",
                                              "import", "return", "const",    "let",   "var",    "pub",
                                              "void",   "if",     "else",     "for",   "while"};
constexpr size_t kLongestKeyword = 8;
static_assert(kLongestKeyword <= sizeof(uint64_t));

// A word of up to eight bytes as one number, its bytes in order and zeros
// after them, so that a word is compared with every key word at once.
constexpr uint64_t packed(std::string_view word) {
  uint64_t value = 0;
  for (size_t i = 0; i < word.size(); ++i) value |= uint64_t{static_cast<unsigned char>(word[i])} << (8 * i);
  return value;
}

constexpr auto kPackedKeywords = [] {
  std::array<uint64_t, std::size(kCodeKeywords)> packed_words{};
  for (size_t i = 0; i < packed_words.size(); ++i) packed_words[i] = packed(kCodeKeywords[i]);
  return packed_words;
}();

// Whether the word of t from `start` to `end` is a key word. Where eight
// bytes can be read from its start, they are read at once and those past
// its end cleared, rather than copied byte by byte.
// Per first byte: the lengths of the key words that start with it, as bits.
// Most words of prose fail this test and are compared with none.
constexpr auto kKeywordLengths = [] {
  std::array<uint16_t, 256> lengths{};
  for (std::string_view word : kCodeKeywords)
    lengths[static_cast<unsigned char>(word[0])] |= static_cast<uint16_t>(1u << word.size());
  return lengths;
}();

bool is_code_keyword(std::string_view t, size_t start, size_t end) {
  const size_t size = end - start;
  if (size > kLongestKeyword || ((kKeywordLengths[static_cast<unsigned char>(t[start])] >> size) & 1u) == 0)
    return false;
  uint64_t value = 0;
  if (std::endian::native == std::endian::little && start + sizeof value <= t.size()) {
    std::memcpy(&value, t.data() + start, sizeof value);
    if (size < sizeof value) value &= (uint64_t{1} << (8 * size)) - 1;
  } else {
    value = packed(t.substr(start, size));
  }
  bool found = false;
  for (uint64_t keyword : kPackedKeywords) found |= keyword == value;
  return found;
}

#ifdef __SSE2__
// The bytes of the sixteen from p that \w matches, as bits: ASCII letters,
// digits and the underscore, and the stand-ins of wide word characters.
unsigned word_bits(const char* p) {
  static_assert(kNarrowDigit == kNarrowWord + 1, "the word stand-ins are two bytes in a row");
  auto at_most = [](__m128i offset, char last) {
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(last)), offset);
  };
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Setting bit 5 makes a capital small and moves no other byte onto a small letter.
  const __m128i letters =
      at_most(_mm_sub_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')), 25);
  const __m128i digits = at_most(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), 9);
  const __m128i stand_ins = at_most(_mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(kNarrowWord))), 1);
  const __m128i underscores = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_'));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letters, digits), _mm_or_si128(stand_ins, underscores))));
}
#endif

// Most words of a text are not key words, and in prose of other scripts
// none may be: the words are found sixteen bytes at a time, and only those
// short enough to be one are read.
bool has_code_keyword(std::string_view t) {
  size_t i = 0;
#ifdef __SSE2__
  constexpr size_t kBlock = 16;
  bool in_word = false;  // the byte before the block is a word byte
  for (; i + kBlock <= t.size(); i += kBlock) {
    const unsigned words = word_bits(t.data() + i);
    unsigned starts = words & ~((words << 1) | (in_word ? 1u : 0u));
    in_word = (words >> (kBlock - 1)) != 0;
    for (; starts != 0; starts &= starts - 1) {
      const auto k = static_cast<unsigned>(__builtin_ctz(starts));
      // The bits above the block are set in ~words, so a word that runs to
      // the block's end is counted to there and read on byte by byte.
      const size_t start = i + k;
      size_t end = start + static_cast<unsigned>(__builtin_ctz(~words >> k));
      if (end - start > kLongestKeyword) continue;
      if (end == i + kBlock) {
        while (end < t.size() && end - start <= kLongestKeyword && is_word(t[end])) ++end;
      }
      if (is_code_keyword(t, start, end)) return true;
    }
  }
  // The word the last block ended in was judged from its start.
  if (in_word) i = skip_words(t, i);
#endif
  while (i < t.size()) {
    if (!is_word(t[i])) {
      ++i;
      continue;
    }
    size_t end = skip_words(t, i);
    if (is_code_keyword(t, i, end)) return true;
    i = end;
  }
  return false;
}

// (?i)\b(left |inner |outer )?join \w+ on\b
// With a leading word the byte before "join" is a blank, so a match exists
// exactly when one exists without it: "join " after a word boundary, a word
// (the longest run, which " on" cannot be part of), " on" and a boundary.
// Stands for (?i)\b(left |inner |outer )?join \w+ on\b

bool has_sql_join(std::string_view t) {
  constexpr std::string_view kJoin = "join ";
  constexpr std::string_view kOn = " on";
  // The next "j" and the next "J", each found once.
  size_t lower_j = t.find('j');
  size_t upper_j = t.find('J');
  while (lower_j != kNotFound || upper_j != kNotFound) {
    size_t j = std::min(lower_j, upper_j);
    if (j == lower_j) {
      lower_j = t.find('j', j + 1);
    } else {
      upper_j = t.find('J', j + 1);
    }
    if (!caseless_at(t, j, kJoin) || !word_boundary_before(t, j)) continue;
    size_t word = j + kJoin.size();
    size_t end = skip_words(t, word);
    if (end > word && caseless_at(t, end, kOn) && word_boundary_after(t, end + kOn.size())) return true;
  }
  return false;
}

// ^[vV]?\d+\.\d+\.\d+([-+][0-9A-Za-z.\-]+)?$
// Each digit run is followed by a byte that is not a digit, so the runs are
// the longest ones; `$` is the very end of the text.
// Stands for ^[vV]?\d+\.\d+\.\d+([-+][0-9A-Za-z.\-]+)?$

size_t skip_digits(std::string_view t, size_t i) {
  while (i < t.size() && is_digit_class(t[i])) ++i;
  return i;
}

bool is_version_tail_byte(char c) { return is_ascii_alnum(c) || c == '.' || c == '-'; }

bool is_version(std::string_view t) {
  size_t i = !t.empty() && (t[0] == 'v' || t[0] == 'V') ? 1 : 0;
  for (int part = 0; part < 3; ++part) {
    if (part > 0) {
      if (i >= t.size() || t[i] != '.') return false;
      ++i;
    }
    size_t digits = skip_digits(t, i);
    if (digits == i) return false;
    i = digits;
  }
  if (i == t.size()) return true;
  if (t[i] != '-' && t[i] != '+') return false;
  if (i + 1 == t.size()) return false;
  return std::all_of(t.begin() + static_cast<std::ptrdiff_t>(i + 1), t.end(), is_version_tail_byte);
}

// ^(-?\d{1,2}(?:\.\d+)?),\s*(-?\d{1,3}(?:\.\d+)?)$
// A digit run longer than the repeat allows fails whatever the repeat takes,
// since a digit is neither the dot, the comma nor the end that must follow.
// Stands for ^(-?\d{1,2}(?:\.\d+)?),\s*(-?\d{1,3}(?:\.\d+)?)$

// The end of a signed number with at most max_whole digits before its
// optional fraction, starting at i, or kNotFound.
size_t signed_number_end(std::string_view t, size_t i, size_t max_whole) {
  if (i < t.size() && t[i] == '-') ++i;
  size_t whole = skip_digits(t, i);
  if (whole == i || whole - i > max_whole) return kNotFound;
  if (whole == t.size() || t[whole] != '.') return whole;
  size_t fraction = skip_digits(t, whole + 1);
  return fraction == whole + 1 ? kNotFound : fraction;
}

bool is_geo_pair_text(std::string_view t) {
  size_t comma = signed_number_end(t, 0, 2);
  if (comma == kNotFound || comma == t.size() || t[comma] != ',') return false;
  return signed_number_end(t, skip_spaces(t, comma + 1), 3) == t.size();
}

// The two paths: a fixed start, then only bytes outside a set up to the very end.
// Stands for ^(?:[A-Za-z]:[\\/]|\\\\\w)[^<>:"|?*\n]*$
// Stands for ^(/|~/)[^ \n]+$

bool is_windows_path(std::string_view t) {
  if (t.size() < 3) return false;
  bool drive = ((t[0] >= 'A' && t[0] <= 'Z') || (t[0] >= 'a' && t[0] <= 'z')) && t[1] == ':' &&
               (t[2] == '\\' || t[2] == '/');
  bool share = t[0] == '\\' && t[1] == '\\' && is_word(t[2]);
  if (!drive && !share) return false;
  return t.find_first_of("<>:\"|?*\n", 3) == kNotFound;
}

bool is_unix_path(std::string_view t) {
  size_t rest = t.substr(0, 1) == "/" ? 1 : t.substr(0, 2) == "~/" ? 2 : 0;
  if (rest == 0 || rest == t.size()) return false;
  return t.find_first_of(" \n", rest) == kNotFound;
}

// For the patterns whose matches start at a line's start and end inside
// that line (the time stamps that start log lines, a list's bullets): the
// successive matches are the lines whose start matches, one each.
// Calls visit(start) for the start of each line, in order (the size of the
// text after a final line feed), until it returns false. The line feeds are
// found sixteen bytes at a time: most lines are short, and a search call per
// line cost more than the line.
template <class Visit>
void for_each_line_start(std::string_view t, Visit&& visit) {
  if (!visit(size_t{0})) return;
  size_t i = 0;
#ifdef __SSE2__
  constexpr size_t kBlock = 16;
  const __m128i feeds = _mm_set1_epi8('\n');
  for (; i + kBlock <= t.size(); i += kBlock) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
    for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feeds))); bits != 0;
         bits &= bits - 1) {
      if (!visit(i + static_cast<size_t>(std::countr_zero(bits)) + 1)) return;
    }
  }
#endif
  for (; i < t.size(); ++i) {
    if (t[i] == '\n' && !visit(i + 1)) return;
  }
}

template <bool (*StampAt)(std::string_view, size_t)>
size_t count_matching_lines(std::string_view t, size_t cap) {
  size_t n = 0;
  if (cap == 0) return n;
  for_each_line_start(t, [&](size_t start) { return !(StampAt(t, start) && ++n == cap); });
  return n;
}

// Whether bytes [i, i + count) are \d bytes.
bool digits_at(std::string_view t, size_t i, size_t count) {
  if (i + count > t.size()) return false;
  for (size_t k = i; k < i + count; ++k) {
    if (!is_digit_class(t[k])) return false;
  }
  return true;
}

bool byte_at(std::string_view t, size_t i, std::string_view any_of) {
  return i < t.size() && any_of.find(t[i]) != std::string_view::npos;
}

// [\[\(]?\d{4}[-/]\d{2}[-/]\d{2}[ T]\d{2}:\d{2} at i
bool iso_stamp_at(std::string_view t, size_t i) {
  if (byte_at(t, i, "[(")) ++i;
  return digits_at(t, i, 4) && byte_at(t, i + 4, "-/") && digits_at(t, i + 5, 2) && byte_at(t, i + 7, "-/") &&
         digits_at(t, i + 8, 2) && byte_at(t, i + 10, " T") && digits_at(t, i + 11, 2) &&
         byte_at(t, i + 13, ":") && digits_at(t, i + 14, 2);
}

// [A-Z][a-z]{2} +\d{1,2} \d{2}:\d{2}:\d{2} at i. The blanks run is the
// longest; one or two digits then, the second of which may not be a digit
// before the blank, so both readings are tried.
bool syslog_stamp_at(std::string_view t, size_t i) {
  auto upper = [&](size_t k) { return k < t.size() && t[k] >= 'A' && t[k] <= 'Z'; };
  auto lower = [&](size_t k) { return k < t.size() && t[k] >= 'a' && t[k] <= 'z'; };
  if (!upper(i) || !lower(i + 1) || !lower(i + 2) || !byte_at(t, i + 3, " ")) return false;
  size_t k = i + 4;
  while (k < t.size() && t[k] == ' ') ++k;
  auto clock_at = [&](size_t c) {
    return byte_at(t, c, " ") && digits_at(t, c + 1, 2) && byte_at(t, c + 3, ":") && digits_at(t, c + 4, 2) &&
           byte_at(t, c + 6, ":") && digits_at(t, c + 7, 2) && byte_at(t, c + 9, " ");
  };
  if (!digits_at(t, k, 1)) return false;
  return clock_at(k + 1) || (digits_at(t, k + 1, 1) && clock_at(k + 2));
}

// (?m)^[-*] \S: a line that starts with a dash or a star, a blank and a
// byte that is not white space; one match a line at most.
bool bullet_at(std::string_view t, size_t i) {
  return i + 2 < t.size() && (t[i] == '-' || t[i] == '*') && t[i + 1] == ' ' && !is_space(t[i + 2]);
}

// (?mi)^\s*(?:#+\s*)?(?:todo|to-do)\b: the word, as a whole word's start,
// with only white space and hashes before it back to a line's start, the
// hashes in one run. The white space may hold line feeds: the match then
// starts at an earlier line's start, which any line feed in the run is.
bool todo_before_ok(std::string_view t, size_t word) {
  size_t i = word;
  auto line_start = [&](size_t k) { return k == 0 || t[k - 1] == '\n'; };
  auto skip_space_back = [&]() {
    while (!line_start(i) && is_space(t[i - 1])) --i;
  };
  skip_space_back();
  if (line_start(i)) return true;
  if (t[i - 1] != '#') return false;
  while (i > 0 && t[i - 1] == '#') --i;
  skip_space_back();
  return line_start(i);
}

// The word's places are found by one pass of the literal engine: a walk
// that compared at every "t" cost more than the rest of the scanners on
// texts that hold the word somewhere (shell histories with todo.txt).
bool has_todo_line(std::string_view t) {
  static const std::optional<LiteralPositions> words = LiteralPositions::compile({"todo", "to-do"});
  for (size_t at : words->starts(t)) {
    const size_t end = at + (t[at + 2] == '-' ? 5 : 4);
    if (end < t.size() && is_word(t[end])) continue;
    if (todo_before_ok(t, at)) return true;
  }
  return false;
}

template <size_t (*Count)(std::string_view, size_t)>
bool any_match(std::string_view t) {
  return Count(t, 1) > 0;
}

bool is_scheme_class(char c) { return is_ascii_alnum(c) || c == '+' || c == '.' || c == '-'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// The scheme class holds no colon, so a match's scheme ends right at the
// "://" it holds, and matches for later "://" start after this one's colon:
// the first "://" with a start before it gives the leftmost match. Its start
// is the first byte of the scheme run that is a letter after a word boundary.
std::optional<Span> next_any_scheme_address(std::string_view t, size_t from) {
  constexpr std::string_view kSeparator = "://";
  for (size_t colon = t.find(kSeparator, from); colon != kNotFound; colon = t.find(kSeparator, colon + 1)) {
    size_t rest = colon + kSeparator.size();
    if (rest == t.size() || is_space(t[rest])) continue;
    size_t run = colon;
    while (run > from && is_scheme_class(t[run - 1])) --run;
    for (size_t start = run; start < colon; ++start) {
      if (!is_ascii_letter(t[start]) || !word_boundary_before(t, start)) continue;
      size_t end = rest;
      while (end < t.size() && !is_space(t[end])) ++end;
      return Span{start, end};
    }
  }
  return std::nullopt;
}

const AsciiScanner kLineEndPunctScanner{any_match<count_line_end_punct>, count_line_end_punct};
const AsciiScanner kKeyLineScanner{any_match<count_key_lines>, count_key_lines};
const AsciiScanner kProseKeyLineScanner{any_match<count_prose_key_lines>, count_prose_key_lines};
const AsciiScanner kCheckboxLineScanner{any_match<count_checkbox_lines>, count_checkbox_lines};
const AsciiScanner kIniSectionScanner{has_ini_section, nullptr};
const AsciiScanner kBulletLineScanner{any_match<count_matching_lines<bullet_at>>,
                                      count_matching_lines<bullet_at>};
const AsciiScanner kTodoLineScanner{has_todo_line, nullptr};
const AsciiScanner kIsoStampLineScanner{any_match<count_matching_lines<iso_stamp_at>>,
                                        count_matching_lines<iso_stamp_at>};
const AsciiScanner kSyslogStampLineScanner{any_match<count_matching_lines<syslog_stamp_at>>,
                                           count_matching_lines<syslog_stamp_at>};
const AsciiScanner kCodeKeywordScanner{has_code_keyword, nullptr};
const AsciiScanner kSqlJoinScanner{has_sql_join, nullptr};
const AsciiScanner kVersionScanner{is_version, nullptr};
const AsciiScanner kGeoPairScanner{is_geo_pair_text, nullptr};
const AsciiScanner kWindowsPathScanner{is_windows_path, nullptr};
const AsciiScanner kUnixPathScanner{is_unix_path, nullptr};

}  // namespace fenx
