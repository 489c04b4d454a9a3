#include "stage_a/pattern_gates.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <span>
#include <unordered_map>
#include <vector>

#include "stage_a/gated_patterns.h"
#include "util/narrow_text.h"
#include "util/regex_engine.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fenx {

namespace {

// Whether an inline option setting such as (?i) or (?mi) turns on caseless
// matching anywhere in the pattern.
bool sets_caseless(std::string_view pattern) {
  for (size_t at = pattern.find("(?"); at != std::string_view::npos; at = pattern.find("(?", at + 2)) {
    for (size_t i = at + 2; i < pattern.size() && pattern[i] != ')' && pattern[i] != ':'; ++i) {
      if (pattern[i] == '-') break;  // what follows turns options off
      if (pattern[i] == 'i') return true;
      if (pattern[i] < 'a' || pattern[i] > 'z') break;
    }
  }
  return false;
}

constexpr size_t kShapeCount = static_cast<size_t>(Shape::address_userinfo) + 1;

// The rows of every gate by what opens them, so that a census finds the rows
// its text may open from the literals it saw, at a cost that grows with
// those, not with the number of rows.
struct RowIndex {
  // Per literal id, the rows that want it anywhere (needs) and as a word
  // (words): rows_[first_[id]] up to rows_[first_[id + 1]].
  struct ByLiteral {
    std::vector<uint32_t> first;
    std::vector<uint16_t> rows;
  };
  ByLiteral anywhere;
  ByLiteral as_word;
  // Rows with no literal and no alternative shape (only shapes and length
  // can close them), and those a subject's leading white space may open.
  GatedRows unconditional;
  GatedRows caseless;  // opened by a character that folds onto an ASCII letter
  std::array<GatedRows, kShapeCount> requiring{};
  std::array<GatedRows, kShapeCount> alternative{};
  GatedRows requiring_any;                                // the rows that require some shape
  std::unordered_map<const GatedPattern*, size_t> place;  // row -> its place
  // The cased literals of every row (see PatternGate::CasedLiteral), each
  // spelling and word wish numbered once.
  std::map<std::pair<std::string_view, bool>, size_t> spellings;

  void mark(const ByLiteral& index, const LiteralCensus::Found& found, GatedRows& open) const {
    for (size_t id = found._Find_first(); id < found.size(); id = found._Find_next(id)) {
      for (uint32_t k = index.first[id]; k < index.first[id + 1]; ++k) open.set(index.rows[k]);
    }
  }
};

struct Gates {
  LiteralCensus census;
  // The literals that the context shapes start from.
  LiteralCensus::Found key_words;
  LiteralCensus::Found password_words;
  LiteralCensus::Found code_words;
  LiteralCensus::Found separator;
  RowIndex rows;
};

// Every gate literal; only the gates' words are looked for as words.
LiteralCensus census_of_every_gate() {
  std::vector<std::string_view> needs = {"key", "code", "otp"};
  std::vector<std::string_view> words;
  for (const GatedPattern* row : every_gated_pattern()) {
    needs.insert(needs.end(), row->gate.needs.begin(), row->gate.needs.end());
    words.insert(words.end(), row->gate.words.begin(), row->gate.words.end());
  }
  return LiteralCensus(needs, words, LiteralIndex::of_every_row().literals());
}

bool holds_ascii_letter(std::string_view literal);

// Whether a gate compares `literal` with case, in the subject (see
// PatternGate::cased).
bool is_cased_literal(const GatedPattern& row, std::string_view literal) {
  return !sets_caseless(row.text) && (holds_ascii_letter(literal) || row.gate.decides);
}

RowIndex index_rows(const LiteralCensus& census) {
  const std::vector<const GatedPattern*> rows = every_gated_pattern();
  if (rows.size() > kMaxGatedRows) {
    std::fprintf(stderr, "internal error: more than %zu gated rows\n", kMaxGatedRows);
    std::abort();
  }
  RowIndex index;
  auto fill = [&](RowIndex::ByLiteral& by, auto literals_of) {
    by.first.assign(census.size() + 1, 0);
    for (const GatedPattern* row : rows) {
      for (std::string_view literal : literals_of(*row)) ++by.first[census.id_of(literal) + 1];
    }
    for (size_t id = 0; id < census.size(); ++id) by.first[id + 1] += by.first[id];
    by.rows.resize(by.first.back());
    std::vector<uint32_t> at(by.first.begin(), by.first.end() - 1);
    for (size_t r = 0; r < rows.size(); ++r) {
      for (std::string_view literal : literals_of(*rows[r]))
        by.rows[at[census.id_of(literal)]++] = static_cast<uint16_t>(r);
    }
  };
  fill(index.anywhere, [](const GatedPattern& row) { return row.gate.needs; });
  fill(index.as_word, [](const GatedPattern& row) { return row.gate.words; });
  for (size_t r = 0; r < rows.size(); ++r) {
    const GateSpec& spec = rows[r]->gate;
    index.place.try_emplace(rows[r], r);
    for (const auto& [literals, as_word] : {std::pair{spec.needs, false}, std::pair{spec.words, true}}) {
      for (std::string_view literal : literals) {
        if (is_cased_literal(*rows[r], literal))
          index.spellings.try_emplace({literal, as_word}, index.spellings.size());
      }
    }
    const bool literal = !spec.needs.empty() || !spec.words.empty() || spec.alternative != Shape::none;
    if (!literal || spec.or_leading_space) index.unconditional.set(r);
    if (sets_caseless(rows[r]->text)) index.caseless.set(r);
    if (spec.required != Shape::none) {
      index.requiring[static_cast<size_t>(spec.required)].set(r);
      index.requiring_any.set(r);
    }
    if (spec.alternative != Shape::none) index.alternative[static_cast<size_t>(spec.alternative)].set(r);
  }
  return index;
}

const Gates& gates() {
  static const Gates built = [] {
    Gates g{census_of_every_gate(), {}, {}, {}, {}, {}};
    g.rows = index_rows(g.census);
    for (std::string_view word : {"key", "secret", "token", "passwd", "password", "auth"})
      g.key_words.set(g.census.id_of(word));
    // Every password key word holds "pass" or "pw" ("pwd", "mysqli.default_pw").
    for (std::string_view word : {"pass", "pw"}) g.password_words.set(g.census.id_of(word));
    for (std::string_view word : {"code", "otp"}) g.code_words.set(g.census.id_of(word));
    g.separator.set(g.census.id_of("://"));
    return g;
  }();
  return built;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

bool is_ascii_word_byte(char c) { return is_digit(c) || is_capital(c) || (c >= 'a' && c <= 'z') || c == '_'; }

bool is_dash_or_dot(char c) { return c == '-' || c == '.'; }
bool is_high(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The ASCII digits among the kDigitBlock bytes from `at` (those left at
// the end of the text) as bits, lowest first; the high bits of those bytes
// are gathered into `high`, so that the one pass also tells whether the text
// is all ASCII.
constexpr size_t kDigitBlock = 64;

uint64_t digit_bits(std::string_view t, size_t at, unsigned& high) {
  const size_t left = std::min(t.size() - at, kDigitBlock);
  uint64_t bits = 0;
#ifdef __SSE2__
  if (left == kDigitBlock) {
    // Shifted by 0x80 - '0', the digits become the ten smallest signed bytes.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
    const __m128i above_nine = _mm_set1_epi8(static_cast<char>(0x80 + 10));
    constexpr size_t kLanes = 16;
    for (size_t k = 0; k < kDigitBlock; k += kLanes) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + at + k));
      high |= static_cast<unsigned>(_mm_movemask_epi8(bytes));
      const auto digits =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(above_nine, _mm_add_epi8(bytes, shift))));
      bits |= uint64_t{digits} << k;
    }
    return bits;
  }
#endif
  for (size_t k = 0; k < left; ++k) {
    high |= static_cast<unsigned char>(t[at + k]) & 0x80u;
    if (is_digit(t[at + k])) bits |= uint64_t{1} << k;
  }
  return bits;
}

bool all_ascii_from(std::string_view t, size_t from) {
  unsigned high = 0;
  size_t i = from;
#ifdef __SSE2__
  for (; i + 16 <= t.size(); i += 16)
    high |= static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i))));
#endif
  for (; i < t.size(); ++i) high |= static_cast<unsigned char>(t[i]) & 0x80u;
  return high == 0;
}

struct DigitShapes {
  bool digit_run_13 = false;
  bool iban_start = false;
  bool phone_groups = false;
  bool clock_time = false;
  bool phone_digits = false;
  bool dotted_quad = false;
  bool phone_marked = false;
  bool syslog_clock = false;
  bool iso_stamp = false;
  bool all() const {
    return digit_run_13 && iban_start && phone_groups && clock_time && phone_digits && dotted_quad &&
           phone_marked && syslog_clock && iso_stamp;
  }
};

bool is_iban_body_byte(char c) { return is_digit(c) || is_capital(c) || c == ' '; }

// What the digit shapes ask of the bytes around a run of digits, one table
// look per byte: what `\d`, `\s` and the punctuation of a phone number cover
// in ASCII (kPhoneByte); the signs after a run that some shape goes on with
// (kSignAfter); and the bytes before a run that some shape starts from, an
// IBAN's capitals and a phone number's plus sign or parenthesis (kLeadBefore).
enum : uint8_t { kPhoneByte = 1, kSignAfter = 2, kLeadBefore = 4 };
constexpr std::array<uint8_t, 256> kRunByte = [] {
  std::array<uint8_t, 256> set{};
  auto mark = [&](std::string_view bytes, uint8_t flag) {
    for (char c : bytes) set[static_cast<unsigned char>(c)] |= flag;
  };
  mark("0123456789 \t\n\v\f\r().-", kPhoneByte);
  mark(".:-/", kSignAfter);
  mark("+(ABCDEFGHIJKLMNOPQRSTUVWXYZ", kLeadBefore);
  return set;
}();
uint8_t run_byte(char c) { return kRunByte[static_cast<unsigned char>(c)]; }

// One to three digits from `at`; their count, or 0.
size_t short_group_at(std::string_view t, size_t at) {
  size_t k = 0;
  while (at + k < t.size() && is_digit(t[at + k]) && k < 4) ++k;
  return k <= 3 ? k : 0;
}

// Four groups of one to three digits joined by dots, the first starting at
// `start` (the start of a digit run).
bool dotted_quad_at(std::string_view t, size_t start) {
  size_t at = start;
  for (int group = 0; group < 4; ++group) {
    size_t digits = short_group_at(t, at);
    if (digits == 0) return false;
    at += digits;
    if (group < 3) {
      if (at >= t.size() || t[at] != '.') return false;
      ++at;
    }
  }
  return true;
}

// Digits at each offset of `at` from `from`.
bool digits_at(std::string_view t, size_t from, std::initializer_list<size_t> at) {
  for (size_t k : at) {
    if (from + k >= t.size() || !is_digit(t[from + k])) return false;
  }
  return true;
}

bool byte_at_is(std::string_view t, size_t at, std::string_view any_of) {
  return at < t.size() && any_of.find(t[at]) != std::string_view::npos;
}

// After "+" and the digit at `digit`: seven or more digits, blanks, ( ) . or
// -, and a digit after them.
bool plus_phone_at(std::string_view t, size_t digit) {
  constexpr size_t kMinBody = 7;
  size_t last_digit = 0;
  for (size_t j = digit + 1; j < t.size() && (is_digit(t[j]) || byte_at_is(t, j, " ().-")); ++j) {
    if (is_digit(t[j])) last_digit = j;
  }
  return last_digit > digit + kMinBody;
}

// After "(" and three digits, at the closing parenthesis: a blank or none,
// three digits, a hyphen, dot or blank, and four digits.
bool paren_phone_at(std::string_view t, size_t close) {
  if (close >= t.size() || t[close] != ')') return false;
  size_t k = close + 1;
  if (k < t.size() && t[k] == ' ') ++k;
  return digits_at(t, k, {0, 1, 2}) && byte_at_is(t, k + 3, "-. ") && digits_at(t, k + 4, {0, 1, 2, 3});
}

// The shapes of a text, found in one pass from digit run to digit run, and
// whether the text is all ASCII: the shapes hold for such texts only.
DigitShapes digit_shapes(std::string_view t, bool& ascii) {
  constexpr size_t kChainDigits = 13;
  constexpr size_t kPhoneBytes = 8;
  DigitShapes found;
  const size_t n = t.size();
  auto digit_at = [&](size_t k) { return k < n && is_digit(t[k]); };
  size_t stretch_end = 0;                    // one past the phone-like stretch examined last
  size_t chain = 0;                          // digits of the chain the last run belongs to
  size_t last_end = std::string_view::npos;  // one past the last run
  // The checks of one run of digits from start up to i. Most runs stand
  // between letters, blanks and the like: the checks that need a sign
  // right after the run (a dot, a colon, a hyphen or a slash) or right
  // before it (a plus sign or a parenthesis) are made only behind one test
  // of that byte.
  auto judge = [&](size_t start, size_t i) {
    const size_t run = i - start;
    const char before = start > 0 ? t[start - 1] : '\0';
    const char after = i < n ? t[i] : '\0';
    // Runs joined by a single blank or hyphen form one chain.
    const bool joined =
        last_end != std::string_view::npos && last_end + 1 == start && (before == ' ' || before == '-');
    chain = joined ? chain + run : run;
    last_end = i;
    if (chain >= kChainDigits) found.digit_run_13 = true;
    // Two capitals and two digits, then at least ten capitals, digits or
    // blanks (both IBAN patterns need that many more). Like the marked phone
    // numbers below, only behind one test of the byte before the run.
    const bool lead_before = (run_byte(before) & kLeadBefore) != 0;
    if (lead_before && !found.iban_start && run >= 2 && is_capital(before) && start >= 2 &&
        is_capital(t[start - 2]) && start + 12 <= n &&
        std::all_of(t.begin() + static_cast<std::ptrdiff_t>(start + 2),
                    t.begin() + static_cast<std::ptrdiff_t>(start + 12), is_iban_body_byte)) {
      found.iban_start = true;
    }
    // A digit, at least six phone bytes and a digit: the stretch of phone
    // bytes from this run on, up to its last digit, holds eight bytes or more.
    // The run's own digits are phone bytes; the stretch is read on from its
    // end. Each shape is looked for only until it is found.
    if (!found.phone_digits && start >= stretch_end) {
      size_t j = i;
      size_t last_digit = i - 1;
      for (; j < n && (run_byte(t[j]) & kPhoneByte) != 0; ++j) {
        if (is_digit(t[j])) last_digit = j;
      }
      stretch_end = j;
      if (last_digit - start + 1 >= kPhoneBytes) found.phone_digits = true;
    }
    if ((run_byte(after) & kSignAfter) != 0) {
      const bool word_before = start > 0 && is_ascii_word_byte(before);
      if (!found.dotted_quad && after == '.' && run <= 3 && !word_before) {
        if (dotted_quad_at(t, start)) found.dotted_quad = true;
      }
      if (after == ':' && run >= 2 && i + 2 < n && digit_at(i + 1) && digit_at(i + 2))
        found.clock_time = true;
      // Two digits after a blank after a digit, then :dd:dd and a blank.
      if (!found.syslog_clock && run == 2 && start >= 2 && before == ' ' && is_digit(t[start - 2]) &&
          after == ':' && digits_at(t, i, {1, 2}) && byte_at_is(t, i + 3, ":") && digits_at(t, i, {4, 5}) &&
          byte_at_is(t, i + 6, " ")) {
        found.syslog_clock = true;
      }
      // Four digits, then -dd-dd (or with slashes), a blank or T, and hh:mm.
      if (!found.iso_stamp && run == 4 && byte_at_is(t, i, "-/") && digits_at(t, i, {1, 2}) &&
          byte_at_is(t, i + 3, "-/") && digits_at(t, i, {4, 5}) && byte_at_is(t, i + 6, " T") &&
          digits_at(t, i, {7, 8}) && byte_at_is(t, i + 9, ":") && digits_at(t, i, {10, 11})) {
        found.iso_stamp = true;
      }
      // Three digits after a word boundary, then 3 and 4 digits, each after a
      // hyphen or dot.
      if (run == 3 && !word_before && i + 8 < n && is_dash_or_dot(after) && digit_at(i + 1) &&
          digit_at(i + 2) && digit_at(i + 3) && is_dash_or_dot(t[i + 4]) && digit_at(i + 5) &&
          digit_at(i + 6) && digit_at(i + 7) && digit_at(i + 8)) {
        found.phone_groups = true;
      }
    }
    if (lead_before && !found.phone_marked &&
        ((before == '+' && start > 0 && plus_phone_at(t, start)) ||
         (before == '(' && start > 0 && run == 3 && paren_phone_at(t, i)))) {
      found.phone_marked = true;
    }
  };
  // The runs are found from the digits of a block of bytes at a time: one
  // load for the runs of many numbers, and a run's length by counting bits.
  unsigned high = 0;  // the high bits of every block read
  size_t block = 0;
  size_t done = 0;  // the runs that start before this were judged
  for (; block < n && !found.all(); block += kDigitBlock) {
    uint64_t bits = digit_bits(t, block, high);
    // The digits of a run that went on from the block before were judged.
    if (done > block) bits = done - block >= kDigitBlock ? 0 : bits & (~uint64_t{0} << (done - block));
    // The shapes found stay found: the block's runs are judged to its end.
    // Adding its lowest bit to the mask carries through the lowest run and
    // sets the bit after it: where the run ends, and with an and, the mask
    // without it (no bit is set when the run reaches the block's end).
    while (bits != 0) {
      const uint64_t carried = bits + (bits & (~bits + 1));
      const size_t from = static_cast<size_t>(__builtin_ctzll(bits));
      size_t end = block + (carried == 0 ? kDigitBlock : static_cast<size_t>(__builtin_ctzll(carried)));
      bits &= carried;
      if (end == block + kDigitBlock) {
        while (end < n && is_digit(t[end])) ++end;
      }
      judge(block + from, end);
      done = end;
    }
  }
  ascii = high == 0 && all_ascii_from(t, std::min(block, n));
  return found;
}

// What the characters outside ASCII hold that the gates must know of: a
// digit (which \d matches), white space (which \s matches), and a character
// that caseless matching takes for an ASCII letter (U+017F for s, U+212A for
// k). All are the engine's own answers. Bytes that are not UTF-8 are none of
// them; each is passed alone, so a character after one is still seen.
struct WideFacts {
  bool digit = false;
  bool space = false;
  bool folds_onto_ascii = false;
};

WideFacts wide_facts(std::string_view t) {
  WideFacts facts;
  size_t i = next_wide_byte(t, 0);
  while (i < t.size() && !(facts.digit && facts.space && facts.folds_onto_ascii)) {
    if (!is_high(t[i])) {
      i = next_wide_byte(t, i);
      continue;
    }
    const DecodedChar c = decode_wide_char(t, i);
    if (c.length == 0) {
      ++i;
      continue;
    }
    const WideCharClass k = wide_char_class(c.code_point);
    facts.digit = facts.digit || k.digit;
    facts.space = facts.space || k.space;
    facts.folds_onto_ascii = facts.folds_onto_ascii || k.folds_onto_ascii;
    i += c.length;
  }
  return facts;
}

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool ends_with_caseless(std::string_view t, size_t end, std::string_view word) {
  if (end < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    if (lower_ascii(t[end - word.size() + k]) != word[k]) return false;
  }
  return true;
}

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A character outside ASCII at i that the engine takes for a digit (when
// `digit`) or white space: its length in bytes, or 0. The engine's own
// classes, since no table of Unicode's categories is quite its \s (it counts
// U+180E, a format character, as white space).
size_t wide_class_at(std::string_view t, size_t i, bool digit) {
  const DecodedChar c = decode_wide_char(t, i);
  if (c.length == 0) return 0;
  const WideCharClass k = wide_char_class(c.code_point);
  return k.space || (digit && k.digit) ? c.length : 0;
}

size_t wide_digit_or_space_at(std::string_view t, size_t i) { return wide_class_at(t, i, true); }
size_t wide_space_at(std::string_view t, size_t i) { return wide_class_at(t, i, false); }

// White space from i on, outside ASCII included.
size_t skip_spaces(std::string_view t, size_t i) {
  while (i < t.size()) {
    const size_t length = is_ascii_space(t[i]) ? 1 : is_high(t[i]) ? wide_space_at(t, i) : 0;
    if (length == 0) break;
    i += length;
  }
  return i;
}

// White space that ends at `end`, outside ASCII included: where it starts.
size_t skip_spaces_back(std::string_view t, size_t end) {
  constexpr size_t kLongestChar = 4;
  while (end > 0) {
    if (is_ascii_space(t[end - 1])) {
      --end;
      continue;
    }
    if (!is_high(t[end - 1])) break;
    size_t start = end - 1;
    while (start > 0 && end - start < kLongestChar && (static_cast<unsigned char>(t[start]) & 0xC0) == 0x80)
      --start;
    if (wide_space_at(t, start) != end - start) break;
    end = start;
  }
  return end;
}

// The key words of an assignment by how they end: api_key, apikey,
// secret_key and access_key end in "key", client_secret in "secret".
constexpr std::string_view kKeyWordEnds[] = {"key", "secret", "token", "passwd", "password", "auth"};
// The same for a password's key words: db_pass and a pass of its own end in
// "pass", mysqli.default_pw in "pw".
constexpr std::string_view kPasswordWordEnds[] = {"pass",     "pwd",        "pw",          "passwd",
                                                  "password", "passphrase", "pass_phrase", "pass-phrase"};
constexpr size_t kMinAssignedValue = 12;
// The most bytes between a code word and its digits in the first branch:
// twenty characters of up to four bytes.
constexpr size_t kCodeDigitsReach = 20 * 4;

// The bytes of `bytes` as a table: the shapes test bytes one after another,
// where a search of a string for each would cost a call.
constexpr std::array<bool, 256> byte_set(std::string_view bytes) {
  std::array<bool, 256> set{};
  for (char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}

constexpr std::array<bool, 256> kAssignedValueBytes =
    byte_set("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/=_.-@#$!&%*^~?");

bool is_assigned_value_byte(char c) { return kAssignedValueBytes[static_cast<unsigned char>(c)]; }

// Where the key word of an assignment whose colon or equals sign is at i
// ends: before white space, an index's closing bracket and an optional quote
// (`config['password'] =`). Without a character that
// folds onto an ASCII letter (the census leaves the shapes open then), a
// character outside ASCII can only be white space here.
size_t key_word_end(std::string_view t, size_t i) {
  size_t before = skip_spaces_back(t, i);
  if (before > 0 && t[before - 1] == ']') --before;
  if (before > 0 && (t[before - 1] == '"' || t[before - 1] == '\'')) --before;
  return before;
}

// Most colons and equals signs follow no key word: the last letter, which
// few key words share, is tested first.
bool ends_with_any(std::string_view t, size_t end, std::span<const std::string_view> words) {
  if (end == 0) return false;
  const char last = lower_ascii(t[end - 1]);
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view w) { return w.back() == last && ends_with_caseless(t, end, w); });
}

// A colon or equals sign at i with, before it, a key word end, and after it
// white space, an optional quote and a value.
bool key_assignment_at(std::string_view t, size_t i) {
  if (!ends_with_any(t, key_word_end(t, i), kKeyWordEnds)) return false;
  size_t after = skip_spaces(t, i + 1);
  if (after < t.size() && (t[after] == '"' || t[after] == '\'')) ++after;
  size_t value = 0;
  while (value < kMinAssignedValue && after + value < t.size() && is_assigned_value_byte(t[after + value]))
    ++value;
  return value >= kMinAssignedValue;
}

// A colon or equals sign (the first byte of "=>" too) at i after a password's
// key word end. What follows the sign is left to the pattern: its white space
// may run over lines to any value.
bool password_assignment_at(std::string_view t, size_t i) {
  return ends_with_any(t, key_word_end(t, i), kPasswordWordEnds);
}

// Calls visit(i) for each i from which `at(i)` tells a candidate, in order,
// until visit returns true; returns whether it did. `block(i)` gives the
// candidates among the sixteen positions from i as bits, which passes over
// the rest of the text many bytes at a time without a call per candidate.
template <class Block, class At, class Visit>
bool any_position(std::string_view t, size_t last_lead, [[maybe_unused]] Block&& block, At&& at,
                  Visit&& visit) {
  size_t i = 0;
#ifdef __SSE2__
  constexpr size_t kBlock = 16;
  for (; i + kBlock + last_lead <= t.size(); i += kBlock) {
    for (unsigned bits = block(i); bits != 0; bits &= bits - 1) {
      if (visit(i + static_cast<size_t>(__builtin_ctz(bits)))) return true;
    }
  }
#endif
  for (; i + last_lead < t.size(); ++i) {
    if (at(i) && visit(i)) return true;
  }
  return false;
}

#ifdef __SSE2__
__m128i block_at(std::string_view t, size_t i) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
}
#endif

// Each byte that is `a` or `b`.
template <class Visit>
bool any_byte_of(std::string_view t, char a, char b, Visit&& visit) {
  auto at = [&](size_t i) { return t[i] == a || t[i] == b; };
#ifdef __SSE2__
  auto block = [&](size_t i) {
    const __m128i bytes = block_at(t, i);
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(a)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(b)))));
  };
#else
  auto block = [](size_t) { return 0u; };
#endif
  return any_position(t, 0, block, at, visit);
}

// Each start of `word` (lower-case letters) in any case of its ASCII letters.
// Its first and last letters are tested sixteen positions at a time: setting
// bit 5 of a byte makes a capital letter small and leaves a small letter as
// it is, and no other byte then equals a small letter.
template <class Visit>
bool any_caseless_word(std::string_view t, std::string_view word, Visit&& visit) {
  const size_t last = word.size() - 1;
  auto at = [&](size_t i) { return ends_with_caseless(t, i + word.size(), word); };
#ifdef __SSE2__
  auto block = [&](size_t i) {
    const __m128i small = _mm_set1_epi8(0x20);
    const __m128i first = _mm_cmpeq_epi8(_mm_or_si128(block_at(t, i), small), _mm_set1_epi8(word[0]));
    const __m128i end = _mm_cmpeq_epi8(_mm_or_si128(block_at(t, i + last), small), _mm_set1_epi8(word[last]));
    unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(first, end)));
    unsigned found = 0;
    for (; bits != 0; bits &= bits - 1) {
      const unsigned k = static_cast<unsigned>(__builtin_ctz(bits));
      if (at(i + k)) found |= 1u << k;
    }
    return found;
  };
#else
  auto block = [](size_t) { return 0u; };
#endif
  return any_position(t, last, block, at, visit);
}

// Which of the two assignment shapes the text holds, of those asked for; one
// pass over its colons and equals signs serves both.
struct Assignments {
  bool key = false;
  bool password = false;
};

Assignments assignment_shapes(std::string_view t, bool key_asked, bool password_asked) {
  Assignments found;
  any_byte_of(t, ':', '=', [&](size_t i) {
    if (key_asked && !found.key) found.key = key_assignment_at(t, i);
    if (password_asked && !found.password) found.password = password_assignment_at(t, i);
    return (found.key || !key_asked) && (found.password || !password_asked);
  });
  return found;
}

bool digit_at(std::string_view t, size_t i) {
  return i < t.size() &&
         ((t[i] >= '0' && t[i] <= '9') || (is_high(t[i]) && wide_digit_or_space_at(t, i) != 0));
}

// The words that lead to "code" in the first branch, by how they end.
constexpr std::string_view kCodeLeadEnds[] = {"verification", "auth",  "authentication", "time",
                                              "2fa",          "login", "security"};

// Before "code" at s: white space after one of the lead words.
bool code_lead_before(std::string_view t, size_t s) {
  size_t before = s;
  while (before > 0 && is_ascii_space(t[before - 1])) --before;
  if (before > 0 && is_high(t[before - 1])) return true;
  if (before == s) return false;
  for (std::string_view end : kCodeLeadEnds) {
    if (ends_with_caseless(t, before, end)) return true;
  }
  return false;
}

// After a code word from s to e: for "code" after a lead word, a digit
// within the reach of the first branch; or white space, "is" or a colon,
// white space and a digit.
bool code_digits_after(std::string_view t, size_t s, size_t e) {
  if (code_lead_before(t, s)) {
    for (size_t i = e; i < t.size() && i <= e + kCodeDigitsReach; ++i) {
      if (digit_at(t, i)) return true;
    }
  }
  size_t i = skip_spaces(t, e);
  if (i < t.size() && t[i] == ':') {
    ++i;
  } else if (i + 1 < t.size() && lower_ascii(t[i]) == 'i' && lower_ascii(t[i + 1]) == 's') {
    i += 2;
  } else {
    return false;
  }
  // A digit outside ASCII may also pass for white space here, so each
  // character is asked for a digit before it is skipped.
  for (size_t length = 1; length != 0; i += length) {
    if (digit_at(t, i)) return true;
    length = i < t.size() && is_ascii_space(t[i]) ? 1
             : i < t.size() && is_high(t[i])      ? wide_digit_or_space_at(t, i)
                                                  : 0;
  }
  return false;
}

bool has_code_digits(std::string_view t) {
  for (std::string_view word : {std::string_view("code"), std::string_view("otp")}) {
    auto found_at = [&](size_t at) { return code_digits_after(t, at, at + word.size()); };
    if (any_caseless_word(t, word, found_at)) return true;
  }
  return false;
}

// Bytes that end the password part of an address (white space outside
// ASCII ends it later or not at all, which keeps the shape possible); the
// user part also ends at an at sign or a colon, a question mark or a number
// sign. A password may hold "?" and "#": people write them unescaped.
constexpr std::array<bool, 256> kPasswordEnds = byte_set(" \t\n\v\f\r/\"'<>");

bool ends_password(char c) { return kPasswordEnds[static_cast<unsigned char>(c)]; }
bool is_host_byte(char c) { return !ends_password(c) && c != '@' && c != ':' && c != '?' && c != '#'; }

bool has_address_userinfo(std::string_view t) {
  constexpr std::string_view kSeparator = "://";
  for (size_t at = t.find(kSeparator); at != std::string_view::npos; at = t.find(kSeparator, at + 1)) {
    size_t colon = at + kSeparator.size();
    while (colon < t.size() && is_host_byte(t[colon])) ++colon;
    if (colon >= t.size() || t[colon] != ':') continue;
    // The password may hold at signs; any after its first byte may end it.
    const size_t password = colon + 1;
    for (size_t j = password; j + 1 < t.size() && !ends_password(t[j]); ++j) {
      if (j > password && t[j] == '@' && is_host_byte(t[j + 1])) return true;
    }
  }
  return false;
}

bool holds_ascii_letter(std::string_view literal) {
  return std::any_of(literal.begin(), literal.end(),
                     [](char c) { return lower_ascii(c) >= 'a' && lower_ascii(c) <= 'z'; });
}

// Whether `literal` occurs in `subject` byte for byte (as a word: with no
// ASCII letter, digit or underscore right before or after it). Its first and
// last bytes are tested sixteen positions at a time.
bool holds_exactly(std::string_view subject, std::string_view literal, bool as_word) {
  const size_t last = literal.size() - 1;
  auto at = [&](size_t i) {
    if (subject.compare(i, literal.size(), literal) != 0) return false;
    const size_t end = i + literal.size();
    return !as_word || ((i == 0 || !is_ascii_word_byte(subject[i - 1])) &&
                        (end == subject.size() || !is_ascii_word_byte(subject[end])));
  };
#ifdef __SSE2__
  auto block = [&](size_t i) {
    const __m128i first = _mm_cmpeq_epi8(block_at(subject, i), _mm_set1_epi8(literal[0]));
    const __m128i end = _mm_cmpeq_epi8(block_at(subject, i + last), _mm_set1_epi8(literal[last]));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(first, end)));
  };
#else
  auto block = [](size_t) { return 0u; };
#endif
  return any_position(subject, last, block, at, at);
}

// What a census keeps of a cased literal: not looked for yet, absent, or
// where its first occurrence starts plus kAt.
constexpr uint32_t kUnknown = 0;
constexpr uint32_t kAbsent = 1;
constexpr uint32_t kAt = 2;

// Where the first occurrence of `literal` (as a word when asked) starts in
// `t`, plus kAt, or kAbsent.
uint32_t first_exactly(std::string_view t, std::string_view literal, bool as_word) {
  uint32_t first = kAbsent;
  const size_t last = literal.size() - 1;
  // holds_exactly's search, stopping at the first place found.
  auto at = [&](size_t i) {
    if (t.compare(i, literal.size(), literal) != 0) return false;
    const size_t end = i + literal.size();
    if (as_word &&
        !((i == 0 || !is_ascii_word_byte(t[i - 1])) && (end == t.size() || !is_ascii_word_byte(t[end]))))
      return false;
    first = static_cast<uint32_t>(i + kAt);
    return true;
  };
#ifdef __SSE2__
  auto block = [&](size_t i) {
    const __m128i head = _mm_cmpeq_epi8(block_at(t, i), _mm_set1_epi8(literal[0]));
    const __m128i end = _mm_cmpeq_epi8(block_at(t, i + last), _mm_set1_epi8(literal[last]));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(head, end)));
  };
#else
  auto block = [](size_t) { return 0u; };
#endif
  any_position(t, last, block, at, at);
  return first;
}

// holds_exactly(subject, literal), answered from the census's record of the
// whole text where that tells: a literal absent from the text is absent
// from every part of it, and an occurrence inside the subject (a word in the
// text is one in any part that holds it) is found there.
bool holds_cased(const GateCensus& census, const PatternGate::CasedLiteral& literal,
                 std::string_view subject) {
  const std::string_view t = census.text;
  const uintptr_t subject_at = reinterpret_cast<uintptr_t>(subject.data());
  const uintptr_t text_at = reinterpret_cast<uintptr_t>(t.data());
  const size_t from = subject_at - text_at;
  const bool inside = subject_at >= text_at && from <= t.size() && subject.size() <= t.size() - from;
  if (literal.spelling == PatternGate::kNoSpelling || !inside || t.size() > UINT32_MAX - kAt)
    return holds_exactly(subject, literal.text, literal.as_word);
  // Made on the first ask, as kUnknown everywhere.
  if (census.exact.empty()) census.exact.resize(2 * gates().rows.spellings.size());
  uint32_t& anywhere = census.exact[2 * literal.spelling];
  if (anywhere == kUnknown) anywhere = first_exactly(t, literal.text, false);
  if (anywhere == kAbsent) return false;
  uint32_t found = anywhere;
  if (literal.as_word) {
    uint32_t& word = census.exact[2 * literal.spelling + 1];
    if (word == kUnknown) word = first_exactly(t, literal.text, true);
    found = word;
  }
  if (found != kAbsent && found - kAt >= from && found - kAt + literal.text.size() <= from + subject.size())
    return true;
  if (subject.size() == t.size()) return false;
  return holds_exactly(subject, literal.text, literal.as_word);
}

bool may_start_with_space(std::string_view subject) {
  if (subject.empty()) return false;
  unsigned char first = static_cast<unsigned char>(subject[0]);
  // Any byte above ASCII may begin a Unicode space character.
  return first >= 0x80 || first == ' ' || (first >= '\t' && first <= '\r') ||
         (first >= 0x1C && first <= 0x1F);
}

// What open_gate_by_census would answer for every row at once, but for the
// parts that depend on the subject (its length, its first byte), which are
// left open.
GatedRows open_rows_of(const RowIndex& index, const GateCensus& census) {
  GatedRows open = index.unconditional;
  index.mark(index.anywhere, census.found, open);
  index.mark(index.as_word, census.found_as_word, open);
  if (census.caseless_hazard) open |= index.caseless;
  // A row requires one shape: it is closed unless that shape is present,
  // and a short text holds few shapes.
  GatedRows closed = index.requiring_any;
  for (size_t s = 1; s < kShapeCount; ++s) {
    if (census.holds(static_cast<Shape>(s))) {
      open |= index.alternative[s];
      closed &= ~index.requiring[s];
    }
  }
  return open & ~closed;
}

}  // namespace

GateCensus gate_census_of(std::string_view text, const NarrowText* narrowed) {
  const Gates& g = gates();
  GateCensus census;
  census.placed_listed = text.size() >= LiteralIndex::kMinIndexedBytes;
  LiteralCensus::Occurrences found = g.census.found_in(text, census.placed_listed ? &census.placed : nullptr);
  census.found = found.anywhere;
  census.found_as_word = found.as_word;
  bool ascii = false;
  DigitShapes shapes = digit_shapes(text, ascii);
  census.ascii = ascii;
  // Looked for apart from the census: their bytes above ASCII would widen
  // its step table past the size that keeps it small.
  const WideFacts wide =
      ascii      ? WideFacts{}
      : narrowed ? WideFacts{narrowed->wide_digit, narrowed->wide_space, narrowed->folds_onto_ascii}
                 : wide_facts(text);
  census.caseless_hazard = wide.folds_onto_ascii;
  // The shapes are made of ASCII digits, ASCII white space, ASCII letters
  // and punctuation. In a text where no character outside ASCII is a digit
  // (nor white space, for the one shape whose pattern takes \s), those
  // characters take no part in a shape and break runs as any other character
  // does, so the shapes found byte by byte are the pattern's. The others
  // write their blanks as a literal space. A word boundary judged on bytes is
  // found wherever the pattern's is, and at a few places more, which only
  // keeps a gate open.
  if (!wide.digit) {
    census.digit_run_13 = shapes.digit_run_13;
    census.iban_start = shapes.iban_start;
    census.phone_groups = shapes.phone_groups;
    census.clock_time = shapes.clock_time;
    census.dotted_quad = shapes.dotted_quad;
    census.phone_marked = shapes.phone_marked;
    census.syslog_clock = shapes.syslog_clock;
    census.iso_stamp = shapes.iso_stamp;
    if (!wide.space) census.phone_digits = shapes.phone_digits;
  }
  // Caseless key words may be spelt with characters that fold onto ASCII
  // letters, which the byte tests of these shapes do not see.
  if (!census.caseless_hazard) {
    const bool key_asked = (found.anywhere & g.key_words).any();
    const bool password_asked = (found.anywhere & g.password_words).any();
    const Assignments assignments =
        key_asked || password_asked ? assignment_shapes(text, key_asked, password_asked) : Assignments{};
    census.key_assignment = assignments.key;
    census.password_assignment = assignments.password;
    census.code_digits = (found.anywhere & g.code_words).any() && has_code_digits(text);
    census.address_userinfo = (found.anywhere & g.separator).any() && has_address_userinfo(text);
  }
  census.open_rows = open_rows_of(g.rows, census);
  census.text = text;
  return census;
}

namespace {

bool keeps_within_line(const GateSpec& spec) { return spec.within_line && spec.alternative == Shape::none; }

}  // namespace

std::vector<std::string_view> start_search_literals(const GateSpec& spec) {
  // Line starts as starts need the line search's literals, and are where
  // matches start, not where their literals do.
  const bool offset = spec.starts_offset.min != 0 || spec.starts_offset.max != 0;
  if (spec.starts_or_line_start && (!keeps_within_line(spec) || offset)) return {};
  return std::vector<std::string_view>(spec.starts.begin(), spec.starts.end());
}

std::vector<std::string_view> line_search_literals(const GateSpec& spec) {
  if (!keeps_within_line(spec)) return {};
  if (!start_search_literals(spec).empty() && !spec.starts_or_line_start) return {};
  std::vector<std::string_view> literals(spec.needs.begin(), spec.needs.end());
  literals.insert(literals.end(), spec.words.begin(), spec.words.end());
  return literals;
}

PatternGate compile_gate(const GatedPattern& row) {
  const GateSpec& spec = row.gate;
  PatternGate gate;
  gate.caseless = sets_caseless(row.text);
  const LiteralIndex& index = LiteralIndex::of_every_row();
  if (const auto literals = line_search_literals(spec); !literals.empty())
    gate.line_literals = std::make_shared<const LiteralIndex::Ids>(index.ids_of(literals));
  const auto starts = start_search_literals(spec);
  // Line starts as starts need the lines' literals.
  if (!starts.empty() && (!spec.starts_or_line_start || gate.line_literals)) {
    gate.start_literals = std::make_shared<const LiteralIndex::Ids>(index.ids_of(starts));
    gate.starts_offset = spec.starts_offset;
    gate.starts_or_line_start = spec.starts_or_line_start;
  }
  gate.always_open = spec.needs.empty() && spec.words.empty() && spec.required == Shape::none &&
                     spec.alternative == Shape::none && spec.max_chars == 0;
  if (gate.always_open) return gate;
  const Gates& g = gates();
  if (auto place = g.rows.place.find(&row); place != g.rows.place.end()) gate.row = place->second;
  gate.required = spec.required;
  gate.alternative = spec.alternative;
  gate.or_leading_space = spec.or_leading_space;
  gate.max_chars = spec.max_chars;
  auto add = [&](std::string_view literal, LiteralCensus::Found& ids, bool as_word) {
    const size_t id = g.census.id_of(literal);
    if (is_cased_literal(row, literal)) {
      const auto spelling = g.rows.spellings.find({literal, as_word});
      gate.cased.push_back(PatternGate::CasedLiteral{
          id, literal, as_word,
          spelling != g.rows.spellings.end() ? spelling->second : PatternGate::kNoSpelling});
    } else {
      ids.set(id);
    }
  };
  for (std::string_view literal : spec.needs) add(literal, gate.needs, false);
  for (std::string_view literal : spec.words) add(literal, gate.words, true);
  gate.any_needs = gate.needs.any();
  gate.any_words = gate.words.any();
  gate.any_literal =
      gate.any_needs || gate.any_words || !gate.cased.empty() || gate.alternative != Shape::none;
  gate.decides = spec.decides && !gate.cased.empty() && gate.needs.none() && gate.words.none() &&
                 gate.required == Shape::none && gate.alternative == Shape::none && gate.max_chars == 0 &&
                 !gate.or_leading_space;
  return gate;
}

bool GateCensus::holds(Shape shape) const {
  switch (shape) {
    case Shape::none:
      return false;
    case Shape::digit_run_13:
      return digit_run_13;
    case Shape::iban_start:
      return iban_start;
    case Shape::phone_groups:
      return phone_groups;
    case Shape::clock_time:
      return clock_time;
    case Shape::phone_digits:
      return phone_digits;
    case Shape::dotted_quad:
      return dotted_quad;
    case Shape::phone_any:
      return phone_marked || phone_groups;
    case Shape::syslog_clock:
      return syslog_clock;
    case Shape::iso_stamp:
      return iso_stamp;
    case Shape::key_assignment:
      return key_assignment;
    case Shape::password_assignment:
      return password_assignment;
    case Shape::code_digits:
      return code_digits;
    case Shape::address_userinfo:
      return address_userinfo;
  }
  return true;
}

namespace {

template <bool kLooksInSubject>
bool open_gate(const PatternGate& gate, const GateCensus& census, std::string_view subject) {
  if (gate.always_open) return true;
  if (gate.row != PatternGate::kNoRow && !census.open_rows[gate.row]) return false;
  if (gate.max_chars != 0) {
    // A character takes one byte in an all-ASCII text and up to four in others.
    const size_t max_bytes = census.ascii ? gate.max_chars : 4 * gate.max_chars;
    if (subject.size() > max_bytes) return false;
  }
  if (gate.required != Shape::none && !census.holds(gate.required)) return false;
  if (!gate.any_literal) return true;
  if (gate.any_needs && (gate.needs & census.found).any()) return true;
  if (gate.any_words && (gate.words & census.found_as_word).any()) return true;
  for (const PatternGate::CasedLiteral& literal : gate.cased) {
    const bool found = literal.as_word ? census.found_as_word[literal.id] : census.found[literal.id];
    if (found && (!kLooksInSubject || holds_cased(census, literal, subject))) return true;
  }
  if (gate.alternative != Shape::none && census.holds(gate.alternative)) return true;
  if (gate.caseless && census.caseless_hazard) return true;
  return gate.or_leading_space && may_start_with_space(subject);
}

}  // namespace

bool gate_open(const PatternGate& gate, const GateCensus& census, std::string_view subject) {
  return open_gate<true>(gate, census, subject);
}

bool gate_open_by_census(const PatternGate& gate, const GateCensus& census, std::string_view subject) {
  return open_gate<false>(gate, census, subject);
}

}  // namespace fenx
