#include "stage_a/pii_scanners.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "util/narrow_text.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fenx {

namespace {

// The phone body between the first and the last digit: 6 to 17 characters.
constexpr size_t kPhoneBodyMin = 6;
constexpr size_t kPhoneBodyMax = 17;
// ddd-dd-dddd: the first hyphen after three digits, eleven characters in all.
constexpr size_t kSsnFirstHyphen = 3;
constexpr size_t kSsnSecondHyphen = 6;
constexpr size_t kSsnLength = 11;
// Dates: one group of four digits and two of one or two.
constexpr size_t kDateGroups = 3;
constexpr size_t kDateYearDigits = 4;
constexpr size_t kDateShortMax = 2;

constexpr bool is_digit(char c) { return narrow_is_digit(c); }
constexpr bool is_space(char c) { return narrow_is_space(c); }

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr bool is_word(char c) { return narrow_is_word(c); }

// What each byte is to the phone pattern, read once per byte of every
// candidate instead of testing each class in turn.
constexpr uint8_t kPhoneBody = 1;
constexpr uint8_t kPhoneDigit = 2;
constexpr std::array<uint8_t, 256> kPhoneClasses = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    auto ch = static_cast<char>(c);
    if (is_digit(ch)) table[c] = kPhoneBody | kPhoneDigit;
    if (is_space(ch) || ch == '(' || ch == ')' || ch == '.' || ch == '-') table[c] = kPhoneBody;
  }
  return table;
}();

uint8_t phone_class(char c) { return kPhoneClasses[static_cast<unsigned char>(c)]; }

bool is_date_separator(char c) { return c == '-' || c == '/' || c == '.'; }

// The shortest phone match: a digit, the shortest body and a digit.
constexpr size_t kPhoneShortest = kPhoneBodyMin + 2;

bool starts_phone_run(std::string_view text, size_t at) {
  if (!is_digit(text[at]) || at + kPhoneShortest > text.size()) return false;
  for (size_t i = at + 1; i < at + kPhoneShortest; ++i)
    if ((phone_class(text[i]) & kPhoneBody) == 0) return false;
  return true;
}

#ifdef __SSE2__
constexpr char kWideDigit = static_cast<char>(kNarrowDigit);
constexpr char kWideSpace = static_cast<char>(kNarrowSpace);

constexpr size_t kBlock = 16;

__m128i load_block(std::string_view text, size_t at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
}

// The bytes from `low` to `high`: moved so that `low` becomes the smallest
// signed byte, the range is what lies below the moved `high + 1`.
__m128i in_range(__m128i bytes, int low, int high) {
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - low));
  const __m128i past_high = _mm_set1_epi8(static_cast<char>(0x80 + high - low + 1));
  return _mm_cmplt_epi8(_mm_add_epi8(bytes, shift), past_high);
}

__m128i equal_to(__m128i bytes, char byte) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte)); }

unsigned bits_of(__m128i mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask)); }

__m128i digits_of(__m128i bytes) {
  return _mm_or_si128(in_range(bytes, '0', '9'), equal_to(bytes, kWideDigit));
}

unsigned digit_bits(std::string_view text, size_t at) { return bits_of(digits_of(load_block(text, at))); }

// The phone body: digits, tab to carriage return, blank, ( ) - and ., and
// the stand-ins of digits and white space.
unsigned phone_body_bits(std::string_view text, size_t at) {
  const __m128i bytes = load_block(text, at);
  __m128i body = _mm_or_si128(digits_of(bytes), in_range(bytes, '\t', '\r'));
  body = _mm_or_si128(body, _mm_or_si128(equal_to(bytes, ' '), in_range(bytes, '(', ')')));
  body = _mm_or_si128(body, _mm_or_si128(in_range(bytes, '-', '.'), equal_to(bytes, kWideSpace)));
  return bits_of(body);
}

// The word bytes: ASCII letters, digits and "_", and the stand-ins of
// word characters and digits.
unsigned word_bits(std::string_view text, size_t at) {
  const __m128i bytes = load_block(text, at);
  const __m128i letters = in_range(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'z');
  const __m128i stand_ins = in_range(bytes, kNarrowWord, kNarrowDigit);
  return bits_of(
      _mm_or_si128(_mm_or_si128(letters, digits_of(bytes)), _mm_or_si128(equal_to(bytes, '_'), stand_ins)));
}

unsigned capital_bits(std::string_view text, size_t at) {
  return bits_of(in_range(load_block(text, at), 'A', 'Z'));
}

unsigned byte_bits(std::string_view text, size_t at, char byte) {
  return bits_of(equal_to(load_block(text, at), byte));
}
#endif

// The first digit at or after `i` that starts a run of at least the
// shortest match's length of phone-body bytes, or the size. No other digit
// can start a match, and most digits of a text (in dates, times, counters,
// short numbers) start no such run, so whole blocks are passed at once.
size_t next_phone_start(std::string_view text, size_t i) {
#ifdef __SSE2__
  static_assert(kPhoneShortest == 8, "the run test below halves eight bytes three times");
  for (; i + 2 * kBlock <= text.size(); i += kBlock) {
    const unsigned digits = digit_bits(text, i);
    if (digits == 0) continue;
    const uint32_t body = phone_body_bits(text, i) | (phone_body_bits(text, i + kBlock) << kBlock);
    // Bit j: bytes j to j + 7 are all body bytes.
    uint32_t runs = body & (body >> 1);
    runs &= runs >> 2;
    runs &= runs >> 4;
    if (unsigned starts = runs & digits) return i + static_cast<size_t>(std::countr_zero(starts));
  }
#endif
  for (; i < text.size(); ++i)
    if (starts_phone_run(text, i)) return i;
  return text.size();
}

// The first hyphen at or after `i` with another hyphen `gap` bytes after
// it, or the size.
size_t next_hyphen_pair(std::string_view text, size_t i, size_t gap) {
#ifdef __SSE2__
  for (; i + gap + kBlock <= text.size(); i += kBlock) {
    if (unsigned bits = byte_bits(text, i, '-') & byte_bits(text, i + gap, '-'))
      return i + static_cast<size_t>(std::countr_zero(bits));
  }
#endif
  for (; i + gap < text.size(); ++i) {
    if (text[i] == '-' && text[i + gap] == '-') return i;
  }
  return text.size();
}

// The first slash at or after `i` with a digit right after it, or the
// size. Paths and addresses hold many slashes, few of them before a digit.
size_t next_slash_before_digit(std::string_view text, size_t i) {
#ifdef __SSE2__
  for (; i + 1 + kBlock <= text.size(); i += kBlock) {
    if (unsigned bits = byte_bits(text, i, '/') & digit_bits(text, i + 1))
      return i + static_cast<size_t>(std::countr_zero(bits));
  }
#endif
  for (; i + 1 < text.size(); ++i) {
    if (text[i] == '/' && is_digit(text[i + 1])) return i;
  }
  return text.size();
}

// The first digit at or after `i` with no word byte right before it, or
// the size: the digits inside a number or a word start no match of a
// pattern that begins at a word boundary, and a text of long numbers holds
// mostly those.
size_t next_word_start_digit(std::string_view text, size_t i) {
  if (i == 0) {
    if (!text.empty() && is_digit(text[0])) return 0;
    i = 1;
  }
#ifdef __SSE2__
  for (; i + kBlock <= text.size(); i += kBlock) {
    if (unsigned bits = digit_bits(text, i) & ~word_bits(text, i - 1))
      return i + static_cast<size_t>(std::countr_zero(bits));
  }
#endif
  for (; i < text.size(); ++i) {
    if (is_digit(text[i]) && !is_word(text[i - 1])) return i;
  }
  return text.size();
}

// The first capital at or after `i` that another capital and two digits
// follow, or the size.
size_t next_capital_pair(std::string_view text, size_t i) {
  constexpr size_t kPrefix = 4;
#ifdef __SSE2__
  for (; i + kPrefix - 1 + kBlock <= text.size(); i += kBlock) {
    const unsigned bits =
        capital_bits(text, i) & capital_bits(text, i + 1) & digit_bits(text, i + 2) & digit_bits(text, i + 3);
    if (bits != 0) return i + static_cast<size_t>(std::countr_zero(bits));
  }
#endif
  for (; i + kPrefix <= text.size(); ++i) {
    if (text[i] >= 'A' && text[i] <= 'Z' && text[i + 1] >= 'A' && text[i + 1] <= 'Z' &&
        is_digit(text[i + 2]) && is_digit(text[i + 3]))
      return i;
  }
  return text.size();
}

bool all_digits(std::string_view text, size_t start, size_t count) {
  for (size_t i = start; i < start + count; ++i)
    if (!is_digit(text[i])) return false;
  return true;
}

}  // namespace

// A start position decides everything: a plus sign there is taken, then an
// opening parenthesis, and the next character must be a digit; giving either
// back leaves a '+' or '(' where the digit is wanted, so nothing else can
// match from that start. The match therefore hangs on its first digit, and
// the leftmost match belongs to the first digit whose body succeeds; its
// start is the earliest of "+(", "+" or "(" right before that digit that
// lies at or after `from`.
std::optional<Span> next_phone_match(std::string_view text, size_t from) {
  const size_t n = text.size();
  size_t first = from;
  while (true) {
    first = next_phone_start(text, first);
    if (first >= n) return std::nullopt;
    const size_t body = first + 1;
    const size_t earliest_last = body + kPhoneBodyMin;
    const size_t limit = std::min(n, body + kPhoneBodyMax + 1);
    size_t end = 0;
    size_t i = body;
    for (; i < limit; ++i) {
      const uint8_t kind = phone_class(text[i]);
      if ((kind & kPhoneBody) == 0) break;
      if ((kind & kPhoneDigit) != 0 && i >= earliest_last) end = i + 1;
    }
    if (end != 0) {
      size_t start = first;
      if (start > from && (text[start - 1] == '(' || text[start - 1] == '+')) {
        --start;
        if (text[start] == '(' && start > from && text[start - 1] == '+') --start;
      }
      return Span{start, end};
    }
    // A run too short for this digit is too short for every digit inside it.
    first = i <= earliest_last ? i : first + 1;
  }
}

// The card pattern repeats a digit and an optional separator, so a match is
// a run of digits with single separators between them, taken from a digit
// with no word character before it. The engine takes the most repetitions
// first, the last with its separator first, and gives back one step at a
// time until the word boundary at the end holds: after a separator it holds
// before a word character, after a digit before anything else.
std::optional<Span> next_card_match(std::string_view text, size_t from) {
  constexpr size_t kMinDigits = 13, kMaxDigits = 19;
  const size_t n = text.size();
  auto is_separator = [&](size_t i) { return i < n && (text[i] == ' ' || text[i] == '-'); };
  auto boundary_after = [&](size_t end, bool after_separator) {
    const bool word_next = end < n && is_word(text[end]);
    return after_separator ? word_next : !word_next;
  };
  for (size_t start = next_word_start_digit(text, from); start < n;
       start = next_word_start_digit(text, start + 1)) {
    // Where each digit of the run ends (only those filled are read).
    std::array<size_t, kMaxDigits> ends;
    size_t count = 0;
    for (size_t i = start; count < kMaxDigits;) {
      ends[count++] = i + 1;
      if (i + 1 < n && is_digit(text[i + 1])) {
        i += 1;
      } else if (is_separator(i + 1) && i + 2 < n && is_digit(text[i + 2])) {
        i += 2;
      } else {
        break;
      }
    }
    for (size_t digits = count; digits >= kMinDigits; --digits) {
      const size_t end = ends[digits - 1];
      if (is_separator(end) && boundary_after(end + 1, true)) return Span{start, end + 1};
      if (boundary_after(end, false)) return Span{start, end};
    }
  }
  return std::nullopt;
}

// The IBAN pattern's two branches begin differently (a capital or digit,
// a blank), so at most one applies. In one piece, the run of capitals and
// digits ends the match where a word boundary falls, which after a capital
// or digit needs no word character next: a run longer than the most allowed,
// or shorter than the least, gives no match. In groups, the engine takes the
// most groups and then a shorter last group; giving back the last group
// leaves its blank after the match, where a boundary always falls.
std::optional<Span> next_iban_match(std::string_view text, size_t from) {
  constexpr size_t kPrefix = 4, kMinRun = 10, kMaxRun = 30, kGroup = 4, kMinGroups = 2, kMaxGroups = 7;
  constexpr size_t kMaxShortGroup = 3;
  const size_t n = text.size();
  auto is_capital = [&](size_t i) { return i < n && text[i] >= 'A' && text[i] <= 'Z'; };
  auto is_alnum = [&](size_t i) { return i < n && (is_capital(i) || is_ascii_digit(text[i])); };
  auto no_word_at = [&](size_t i) { return i >= n || !is_word(text[i]); };
  auto run_of_alnum = [&](size_t i, size_t cap) {
    size_t k = i;
    while (k - i < cap && is_alnum(k)) ++k;
    return k - i;
  };
  for (size_t start = next_capital_pair(text, from); start < n; start = next_capital_pair(text, start + 1)) {
    if ((start > 0 && is_word(text[start - 1])) || start + kPrefix > n || !is_digit(text[start + 2]) ||
        !is_digit(text[start + 3]))
      continue;
    const size_t body = start + kPrefix;
    if (is_alnum(body)) {
      const size_t run = run_of_alnum(body, kMaxRun + 1);
      if (run >= kMinRun && run <= kMaxRun && no_word_at(body + run)) return Span{start, body + run};
      continue;
    }
    size_t groups = 0;
    while (groups < kMaxGroups && body + groups * (kGroup + 1) < n &&
           text[body + groups * (kGroup + 1)] == ' ' &&
           run_of_alnum(body + groups * (kGroup + 1) + 1, kGroup) == kGroup)
      ++groups;
    for (; groups >= kMinGroups; --groups) {
      const size_t end = body + groups * (kGroup + 1);
      if (end < n && text[end] == ' ') {
        const size_t tail = run_of_alnum(end + 1, kMaxShortGroup);
        if (tail > 0 && no_word_at(end + 1 + tail)) return Span{start, end + 1 + tail};
      }
      if (no_word_at(end)) return Span{start, end};
    }
  }
  return std::nullopt;
}

std::optional<Span> next_ssn_match(std::string_view text, size_t from) {
  const size_t n = text.size();
  constexpr size_t kHyphenGap = kSsnSecondHyphen - kSsnFirstHyphen;
  for (size_t hyphen = from + kSsnFirstHyphen;; ++hyphen) {
    hyphen = next_hyphen_pair(text, hyphen, kHyphenGap);
    if (hyphen >= n) return std::nullopt;
    const size_t start = hyphen - kSsnFirstHyphen;
    const size_t end = start + kSsnLength;
    if (end <= n && (start == 0 || !is_word(text[start - 1])) && (end == n || !is_word(text[end])) &&
        all_digits(text, start, kSsnFirstHyphen) && all_digits(text, hyphen + 1, kHyphenGap - 1) &&
        all_digits(text, start + kSsnSecondHyphen + 1, kSsnLength - kSsnSecondHyphen - 1)) {
      return Span{start, end};
    }
  }
}

// A digit is a word character, so each group of an address is a whole run
// of digits: three digits cannot be followed by a fourth, nor a group by
// another digit. An address is four runs of one to three digits joined by
// single dots, with no word character before the first or after the last.
// Its first dot has a digit on both sides; each such dot is tried in turn,
// and an address starting earlier has its first dot earlier.
std::optional<Span> next_ipv4_match(std::string_view text, size_t from) {
  constexpr size_t kGroups = 4;
  constexpr size_t kMaxDigits = 3;
  const size_t n = text.size();
  // The end of the run of one to three digits at i, or 0 for none.
  auto short_run_end = [&](size_t i) -> size_t {
    size_t k = i;
    while (k < n && k - i <= kMaxDigits && is_digit(text[k])) ++k;
    return k > i && k - i <= kMaxDigits ? k : 0;
  };
  for (size_t dot = text.find('.', from + 1); dot != std::string_view::npos; dot = text.find('.', dot + 1)) {
    if (!is_digit(text[dot - 1])) continue;
    size_t start = dot - 1;
    while (start > 0 && dot - start <= kMaxDigits && is_digit(text[start - 1])) --start;
    if (dot - start > kMaxDigits || start < from || (start > 0 && is_word(text[start - 1]))) continue;
    size_t end = dot + 1;
    bool whole = true;
    for (size_t group = 1; group < kGroups && whole; ++group) {
      const size_t run_end = short_run_end(end);
      const bool last = group + 1 == kGroups;
      whole = run_end != 0 &&
              (last ? run_end == n || !is_word(text[run_end]) : run_end < n && text[run_end] == '.');
      end = last ? run_end : run_end + 1;
    }
    if (whole) return Span{start, end};
  }
  return std::nullopt;
}

// A digit is a word character, so the digits before the slash are a whole
// run: a start inside a run has a digit before it. Each slash is tried with
// the run before it; runs before later slashes start later. After the slash
// nothing can fail, so every repetition takes all it can.
std::optional<Span> next_slashed_phone_match(std::string_view text, size_t from) {
  constexpr size_t kMinAreaDigits = 1, kMaxAreaDigits = 5;
  const size_t n = text.size();
  for (size_t slash = next_slash_before_digit(text, from); slash < n;
       slash = next_slash_before_digit(text, slash + 1)) {
    size_t start = slash;
    while (start > from && slash - start <= kMaxAreaDigits + 1 && is_digit(text[start - 1])) --start;
    const size_t area = slash - start;
    if (area < kMinAreaDigits + 1 || area > kMaxAreaDigits + 1 || text[start] != '0') continue;
    if (start > 0 && (is_word(text[start - 1]) || text[start - 1] == '/' || text[start - 1] == '.')) continue;
    size_t end = slash + 1;
    while (end < n && is_digit(text[end])) ++end;
    while (end + 1 < n && (text[end] == ' ' || text[end] == '-') && is_digit(text[end + 1])) {
      end += 2;
      while (end < n && is_digit(text[end])) ++end;
    }
    return Span{start, end};
  }
  return std::nullopt;
}

// Separators are not digits, so each digit group of a match is a maximal
// run: the text matches exactly when it is three runs joined by single
// separators with the lengths of one of the two branches.
bool is_whole_date(std::string_view text) {
  size_t lengths[kDateGroups] = {};
  size_t i = 0;
  for (size_t group = 0; group < kDateGroups; ++group) {
    if (group > 0) {
      if (i >= text.size() || !is_date_separator(text[i])) return false;
      ++i;
    }
    const size_t start = i;
    while (i < text.size() && is_ascii_digit(text[i])) ++i;
    lengths[group] = i - start;
  }
  if (i != text.size()) return false;
  auto is_short = [](size_t length) { return length >= 1 && length <= kDateShortMax; };
  return (lengths[0] == kDateYearDigits && is_short(lengths[1]) && is_short(lengths[2])) ||
         (is_short(lengths[0]) && is_short(lengths[1]) && lengths[2] == kDateYearDigits);
}

std::string_view trim_ascii_space(std::string_view text) {
  size_t start = 0;
  size_t end = text.size();
  while (start < end && is_ascii_space(text[start])) ++start;
  while (end > start && is_ascii_space(text[end - 1])) --end;
  return text.substr(start, end - start);
}

}  // namespace fenx
