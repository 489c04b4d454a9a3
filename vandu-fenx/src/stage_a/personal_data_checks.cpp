#include "stage_a/personal_data_checks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "stage_a/personal_data_context.h"
#include "stage_a/personal_data_phone_plan.h"
#include "stage_a/personal_data_text.h"
#include "stage_a/pii_scanners.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

// ---------------------------------------------------------------- cards

struct CardScheme {
  uint32_t first;  // lowest leading digits the scheme issues
  uint32_t last;   // highest leading digits
  size_t prefix_digits;
  uint32_t lengths;  // bit n set: numbers of n digits are issued
};

constexpr uint32_t lengths_from(size_t from, size_t to) {
  uint32_t bits = 0;
  for (size_t n = from; n <= to; ++n) bits |= 1u << n;
  return bits;
}
constexpr uint32_t kVisaLengths = (1u << 13) | (1u << 16) | (1u << 19);
constexpr uint32_t kLengths14To19 = lengths_from(14, 19);
constexpr uint32_t kLengths13To19 = lengths_from(13, 19);
constexpr uint32_t kLengths16To19 = lengths_from(16, 19);
constexpr uint32_t kLength15 = 1u << 15;
constexpr uint32_t kLength16 = 1u << 16;
constexpr uint32_t kVerveLengths = (1u << 16) | (1u << 18) | (1u << 19);

// The issuer ranges (leading digits) and number lengths the schemes publish.
constexpr CardScheme kCardSchemes[] = {
    {4, 4, 1, kVisaLengths},  // Visa
    {51, 55, 2, kLength16},
    {2221, 2720, 4, kLength16},  // Mastercard
    {34, 34, 2, kLength15},
    {37, 37, 2, kLength15},  // American Express
    {6011, 6011, 4, kLengths16To19},
    {644, 649, 3, kLengths16To19},  // Discover
    {65, 65, 2, kLengths16To19},    //
    {300, 305, 3, kLengths14To19},
    {3095, 3095, 4, kLengths14To19},  // Diners Club
    {36, 36, 2, kLengths14To19},
    {38, 39, 2, kLengths14To19},      //
    {3528, 3589, 4, kLengths16To19},  // JCB
    {62, 62, 2, kLengths16To19},
    {81, 81, 2, kLengths16To19},  // UnionPay
    {5018, 5018, 4, kLengths13To19},
    {5020, 5020, 4, kLengths13To19},  // Maestro
    {5038, 5038, 4, kLengths13To19},
    {5893, 5893, 4, kLengths13To19},  //
    {6304, 6304, 4, kLengths13To19},
    {6759, 6759, 4, kLengths13To19},  //
    {6761, 6763, 4, kLengths13To19},  //
    {2200, 2204, 4, kLengths16To19},  // Mir
    {60, 60, 2, kLength16},
    {6521, 6522, 4, kLength16},
    {508, 508, 3, kLength16},    // RuPay
    {9792, 9792, 4, kLength16},  // Troy
    {504175, 504175, 6, kLength16},
    {506699, 506778, 6, kLength16},
    {509000, 509999, 6, kLength16},  // Elo
    {627780, 627780, 6, kLength16},
    {636297, 636297, 6, kLength16},
    {636368, 636368, 6, kLength16},  //
    {5019, 5019, 4, kLength16},      // Dankort
    {506099, 506198, 6, kVerveLengths},
    {507865, 507964, 6, kVerveLengths},  // Verve
    {650002, 650027, 6, kVerveLengths},  //
    {636, 636, 3, kLengths16To19},
    {637, 639, 3, kLength16},  // InterPayment, InstaPayment
    {9860, 9860, 4, kLength16},
    {8600, 8600, 4, kLength16},       // Humo, UzCard
    {2205, 2205, 4, kLength16},       // BORICA
    {6703, 6703, 4, kLengths16To19},  // Bancontact
};
constexpr size_t kMaxCardDigits = 31;  // what the length bits can hold

// Punctuation that joins a number to the code it belongs to: INV-2024-…,
// sha256:…, pid=…, 5432/tcp, #4411, 20230311+deb12u1, 55.7~deb12u1.
bool is_joiner(char32_t c) {
  return c == '-' || c == '/' || c == '#' || c == '.' || c == '_' || c == ':' || c == '=' || c == '+' ||
         c == '~';
}

// ------------------------------------------------------------ the shape

// A list of at most N items held in place, with the parts of a vector's
// interface the checks read.
template <class T, size_t N>
class FixedList {
 public:
  static_assert(std::is_trivially_destructible_v<T>);
  FixedList() {}
  // False when the list is full: the item is dropped.
  bool push_back(const T& item) {
    if (size_ == N) return false;
    std::construct_at(&items_[size_++], item);
    return true;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](size_t i) const { return items_[i]; }
  const T& front() const { return items_[0]; }
  const T& back() const { return items_[size_ - 1]; }
  const T* begin() const { return items_; }
  const T* end() const { return items_ + size_; }

 private:
  // Left unset, even for items whose type sets itself up (views): only the
  // first size_ are made and read, and clearing the lists of every
  // candidate cost more than its checks.
  union {
    T items_[N];
  };
  size_t size_ = 0;
};

// A phone or social security number candidate has at most 21 characters,
// so fixed lists hold every group of digits and the text between them, and
// nothing is allocated per candidate. A longer span (a caller's own) that
// does not fit sets `overflow`, and is no phone number.
constexpr size_t kMaxGroups = 24;
constexpr size_t kMaxGroupDigits = 32;

struct Groups {
  Groups() = default;
  // `digits` views the object's own list.
  Groups(const Groups&) = delete;
  Groups& operator=(const Groups&) = delete;

  FixedList<size_t, kMaxGroups> runs;            // lengths of the ASCII digit runs, in order
  FixedList<std::string_view, kMaxGroups> gaps;  // the text between run i and run i + 1
  FixedList<char, kMaxGroupDigits> digit_list;
  std::string_view digits;  // the digits of digit_list
  bool plus = false;
  bool dot = false;
  bool ascii = true;
  // A tab, a line break or two blanks in a row: columns or lines, not the
  // single separators a phone number is written with.
  bool loose = false;
  bool overflow = false;
};

// The class of each ASCII byte of a candidate, looked up once per byte.
enum : uint8_t { kOtherByte, kDigitByte, kBlankByte, kControlSpaceByte, kPlusByte, kDotByte };
constexpr std::array<uint8_t, 128> kGroupByteClass = [] {
  std::array<uint8_t, 128> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = kDigitByte;
  table[' '] = kBlankByte;
  for (int c = '\t'; c <= '\r'; ++c) table[c] = kControlSpaceByte;
  table['+'] = kPlusByte;
  table['.'] = kDotByte;
  return table;
}();

// Fills a fresh `g`.
void groups_of(std::string_view match, Groups& g) {
  size_t run = 0;
  size_t gap_start = 0;
  bool last_space = false;
  for (size_t i = 0; i < match.size();) {
    const unsigned char byte = static_cast<unsigned char>(match[i]);
    size_t length = 1;
    uint8_t kind = kOtherByte;
    if (byte < 0x80) {
      kind = kGroupByteClass[byte];
    } else {
      char32_t c = 0;
      length = decode_utf8_at(match, i, c);
      if (is_line_space(c)) kind = kBlankByte;
      g.ascii = false;
    }
    if (kind == kDigitByte) {
      if (run == 0 && !g.runs.empty() && !g.gaps.push_back(match.substr(gap_start, i - gap_start)))
        g.overflow = true;
      ++run;
      if (!g.digit_list.push_back(static_cast<char>(byte))) g.overflow = true;
      last_space = false;
    } else {
      if (run > 0 && !g.runs.push_back(run)) g.overflow = true;
      if (run > 0) gap_start = i;
      run = 0;
      g.plus = g.plus || kind == kPlusByte;
      g.dot = g.dot || kind == kDotByte;
      const bool space = kind == kBlankByte || kind == kControlSpaceByte;
      g.loose = g.loose || kind == kControlSpaceByte || (space && last_space);
      last_space = space;
    }
    i += length;
  }
  if (run > 0 && !g.runs.push_back(run)) g.overflow = true;
  g.digits = std::string_view(g.digit_list.begin(), g.digit_list.size());
}

// Whether a gap is the one character `mark`: compared in place, since the
// checks ask it of every candidate.
bool is_mark(std::string_view gap, char mark) { return gap.size() == 1 && gap[0] == mark; }

constexpr size_t kYearDigits = 4;
constexpr size_t kDayOrMonthMaxDigits = 2;

// Year, month and day (or day, month and year) joined by the same hyphen or
// dot, anywhere in the candidate: 2026-06-11 14, 11.06.2026. Only the
// lengths are looked at here; the values are checked by holds_date.
bool holds_date_shape(const Groups& g, size_t i, bool& year_first) {
  const size_t a = g.runs[i], b = g.runs[i + 1], c = g.runs[i + 2];
  year_first = a == kYearDigits && b <= kDayOrMonthMaxDigits && c <= kDayOrMonthMaxDigits;
  const bool year_last = a <= kDayOrMonthMaxDigits && b <= kDayOrMonthMaxDigits && c == kYearDigits;
  const bool same_mark = (is_mark(g.gaps[i], '-') && is_mark(g.gaps[i + 1], '-')) ||
                         (is_mark(g.gaps[i], '.') && is_mark(g.gaps[i + 1], '.'));
  return (year_first || year_last) && same_mark;
}

// The digits of run `i`.
std::string_view run_digits(const Groups& g, size_t i) {
  size_t at = 0;
  for (size_t k = 0; k < i; ++k) at += g.runs[k];
  return g.digits.substr(at, g.runs[i]);
}

int value_of(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

constexpr int kFirstYear = 1000;
constexpr int kLastYear = 2199;
constexpr int kMonths = 12;
constexpr int kMaxDay = 31;
constexpr size_t kCompactDateDigits = 8;

bool is_year(std::string_view digits) {
  if (digits.size() != kYearDigits) return false;
  const int year = value_of(digits);
  return year >= kFirstYear && year <= kLastYear;
}

// A year, a month and a day of the calendar in the shape of holds_date_shape
// (a Belgian mobile number 0470.12.34.56 has the shape, not the values).
bool holds_date(const Groups& g) {
  for (size_t i = 0; i + 2 < g.runs.size(); ++i) {
    bool year_first = false;
    if (!holds_date_shape(g, i, year_first)) continue;
    const std::string_view year = run_digits(g, year_first ? i : i + 2);
    const std::string_view month = run_digits(g, i + 1);
    const std::string_view day = run_digits(g, year_first ? i + 2 : i);
    const int m = value_of(month), d = value_of(day);
    // Dates written day first or month first read the same to this test.
    const bool calendar = (m >= 1 && m <= kMonths && d >= 1 && d <= kMaxDay) ||
                          (d >= 1 && d <= kMonths && m >= 1 && m <= kMaxDay);
    if (is_year(year) && calendar) return true;
  }
  return false;
}

// A run of eight digits that reads as year, month and day: 20210110,
// 20260611-0042 (snapshots, builds, document numbers). Eight digits after a
// trunk prefix or a country code (06-20680314, +31 6 20680314) are a
// subscriber's number, whatever they read as.
bool holds_compact_date(const Groups& g) {
  for (size_t i = 0; i < g.runs.size(); ++i) {
    if (g.runs[i] != kCompactDateDigits) continue;
    if (g.plus || (i > 0 && run_digits(g, 0).front() == '0')) continue;
    const std::string_view run = run_digits(g, i);
    const int month = value_of(run.substr(4, 2));
    const int day = value_of(run.substr(6, 2));
    if (is_year(run.substr(0, 4)) && month >= 1 && month <= kMonths && day >= 1 && day <= kMaxDay)
      return true;
  }
  return false;
}

bool is_hyphen_gap(std::string_view gap) { return is_mark(gap, '-') || gap == " - "; }

// Two years joined by a hyphen, the earlier first: 1997-2022, 1989 - 1990.
bool is_year_range(const Groups& g) {
  if (g.plus || g.runs.size() != 2 || !is_hyphen_gap(g.gaps[0])) return false;
  const std::string_view from = run_digits(g, 0), to = run_digits(g, 1);
  return is_year(from) && is_year(to) && value_of(from) <= value_of(to);
}

// A latitude and longitude in the ISO 6709 form: a sign, degrees and minutes
// (and seconds), a sign, the same for the longitude: +4612-05957,
// -2411-06518, +382232-0862041.
bool is_iso6709_position(const Groups& g, std::string_view text, Span span) {
  constexpr size_t kLatitudeMinutes = 4, kLongitudeMinutes = 5, kLatitudeSeconds = 6, kLongitudeSeconds = 7;
  if (g.runs.size() != 2 || !is_mark(g.gaps[0], '-')) return false;
  const bool minutes = g.runs[0] == kLatitudeMinutes && g.runs[1] == kLongitudeMinutes;
  const bool seconds = g.runs[0] == kLatitudeSeconds && g.runs[1] == kLongitudeSeconds;
  const bool signed_start = text[span.start] == '+' || (span.start > 0 && text[span.start - 1] == '-');
  return (minutes || seconds) && signed_start;
}

// A US ZIP+4 code after a state's two capitals: MA  02110-1301.
bool is_zip_plus_four(const Groups& g, std::string_view text, Span span) {
  constexpr size_t kZipDigits = 5, kPlusFourDigits = 4;
  if (g.runs.size() != 2 || g.runs[0] != kZipDigits || g.runs[1] != kPlusFourDigits ||
      !is_mark(g.gaps[0], '-'))
    return false;
  size_t at = span.start;
  while (at > 0 && text[at - 1] == ' ') --at;
  const auto capital = [&](size_t i) { return text[i] >= 'A' && text[i] <= 'Z'; };
  const bool word_start = at < 3 || !is_code_letter(static_cast<unsigned char>(text[at - 3]));
  return at < span.start && at >= 2 && capital(at - 1) && capital(at - 2) && word_start;
}

// A clock time continues the candidate or ends right before it: 14:23,
// 2026-06-11 14:23:01.
bool touches_time(std::string_view text, Span span) {
  if (span.end + 1 < text.size() && text[span.end] == ':' &&
      is_ascii_digit(static_cast<unsigned char>(text[span.end + 1])))
    return true;
  return span.start >= 2 && text[span.start - 1] == ':' &&
         is_ascii_digit(static_cast<unsigned char>(text[span.start - 2]));
}

// A letter right next to the candidate: 1Z999AA10123456784, 24564MiB, v10.
bool touches_letter(std::string_view text, Span span) {
  return is_code_letter(char_before(text, span.start)) || is_code_letter(char_at(text, span.end));
}

// Punctuation that joins the candidate to letters or digits on either side:
// INV-2024-000123, pid=4471982, sha256:4b82…, 5432/tcp, 1234567.5.
bool joined_to_code(std::string_view text, Span span) {
  size_t joiner_start = 0;
  if (is_joiner(char_before(text, span.start, &joiner_start)) &&
      is_code_alnum(char_before(text, joiner_start)))
    return true;
  size_t after_joiner = 0;
  return is_joiner(char_at(text, span.end, &after_joiner)) && is_code_alnum(char_at(text, after_joiner));
}

bool ean13_valid(std::string_view digits) {
  constexpr size_t kEanDigits = 13;
  if (digits.size() != kEanDigits) return false;
  int sum = 0;
  for (size_t i = 0; i < kEanDigits; ++i) sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
  return sum % 10 == 0;
}

// A unit or currency after the candidate names a quantity: 24682132 kB,
// 104857600 bytes, 1234567 µs, 1 299 €. Words must stand whole; signs may
// have more after them (%, €/Monat).
constexpr std::string_view kUnitWords[] = {
    "b",  "kb", "mb", "gb",  "tb",  "kib", "mib", "gib", "tib", "byte", "bytes", "bit", "ms", "µs",
    "us", "ns", "hz", "khz", "mhz", "ghz", "eur", "usd", "chf", "gbp",  "jpy",   "rub", "kg", "km",
};
constexpr std::string_view kUnitSigns[] = {"%", "‰", "°", "€", "$", "£", "¥", "₽", "₹"};

bool unit_follows(std::string_view text, size_t end) {
  size_t at = end;
  if (is_line_space(char_at(text, at))) char_at(text, at, &at);
  // Units are short: a longer word can only be a sign with more after it.
  constexpr size_t kUnitWordMaxBytes = 16;
  size_t word_end = at;
  while (word_end < text.size() && word_end - at < kUnitWordMaxBytes) {
    size_t next = word_end;
    const char32_t c = char_at(text, word_end, &next);
    if (c == ' ' || c == '\t' || c == '\n' || c == ',' || c == ';' || c == ')' || c == '.' || c == 0) break;
    word_end = next;
    if (is_ascii_digit(c)) return false;
  }
  // Lower-cased in place: the word is at most kUnitWordMaxBytes plus one
  // character.
  std::array<char, kUnitWordMaxBytes + 4> lower{};
  const size_t size = word_end - at;
  for (size_t i = 0; i < size; ++i) {
    const char c = text[at + i];
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view word(lower.data(), size);
  if (word.empty()) return false;
  return std::find(std::begin(kUnitWords), std::end(kUnitWords), word) != std::end(kUnitWords) ||
         std::any_of(std::begin(kUnitSigns), std::end(kUnitSigns),
                     [&](std::string_view sign) { return word.starts_with(sign); });
}

// Phone numbers have 7 to 15 digits (E.164 at most).
constexpr size_t kPhoneMinDigits = 7;
constexpr size_t kPhoneMaxDigits = 15;
constexpr size_t kUnixSecondsDigits = 10;  // 2001 to 2033 begin with 1
constexpr size_t kBareRunMaxDigits = 12;   // longer runs without separators: codes, not phones
constexpr size_t kColumnRunDigits = 6;     // two such runs side by side: table columns
constexpr size_t kCardGroupDigits = 4;     // three such groups: a card or account number
constexpr size_t kCardGroups = 3;
constexpr size_t kThousandsGroupDigits = 3;
constexpr std::string_view kPiDigits = "3141592";
constexpr std::string_view kInternationalPrefix = "00";
constexpr std::string_view kOctalLead = "000";
constexpr size_t kAreaCodeDigits = 3;  // North America: area code and exchange
constexpr size_t kLineDigits = 4;
constexpr size_t kTrunkNationalMinDigits = 9;   // Belgium's 02 123 45 67
constexpr size_t kTrunkNationalMaxDigits = 12;  // Germany's longest, Austria's
constexpr size_t kRussianTrunkDigits = 11;
constexpr size_t kDottedMinGroups = 3;
constexpr size_t kDottedMinGroupDigits = 2;
constexpr size_t kDottedMaxGroupDigits = 4;
constexpr size_t kDrawMinNumbers = 5;
constexpr size_t kDrawMaxDigits = 2;
constexpr int kDrawLargestNumber = 70;  // 6 of 49, 5 of 50, 6 of 59, 5 of 69, 5 of 70
constexpr size_t kMaxSmallGroups = 5;   // France writes 01 42 68 53 00
constexpr size_t kSsnAreaDigits = 3, kSsnGroupDigits = 2, kSsnSerialDigits = 4;
// Social security areas 000, 666 and 900 to 999 are never issued.
constexpr int kNeverIssuedArea = 666;
constexpr int kFirstUnissuedArea = 900;

// Another number right before or after the candidate, a blank apart: the
// candidate is a cut of a row of numbers that the phone pattern, bounded in
// length, could not take whole (1200 1350 1500).
bool in_row_of_numbers(std::string_view text, Span span) {
  const bool before = span.start >= 2 && text[span.start - 1] == ' ' &&
                      is_ascii_digit(static_cast<unsigned char>(text[span.start - 2]));
  const bool after = span.end + 1 < text.size() && text[span.end] == ' ' &&
                     is_ascii_digit(static_cast<unsigned char>(text[span.end + 1]));
  return before || after;
}

// Two capitals a blank before and after the candidate: the country codes
// of a postal item's number written in groups ("LB 1209 38474 CN").
bool between_letter_codes(std::string_view text, Span span) {
  auto capital = [&](size_t i) { return text[i] >= 'A' && text[i] <= 'Z'; };
  auto letter = [&](size_t i) { return is_code_letter(static_cast<unsigned char>(text[i])); };
  const bool before = span.start >= 3 && text[span.start - 1] == ' ' && capital(span.start - 2) &&
                      capital(span.start - 3) && (span.start == 3 || !letter(span.start - 4));
  const bool after = span.end + 3 <= text.size() && text[span.end] == ' ' && capital(span.end + 1) &&
                     capital(span.end + 2) && (span.end + 3 == text.size() || !letter(span.end + 3));
  return before && after;
}

// A web server's access log writes the response's status and size after
// the quoted request: "GET /a HTTP/1.1" 200 2326.
bool is_status_and_size(const Groups& g, std::string_view text, Span span) {
  constexpr size_t kStatusDigits = 3;
  if (g.runs.size() < 2 || g.runs[0] != kStatusDigits || span.start < 2 || text[span.start - 1] != ' ' ||
      text[span.start - 2] != '"')
    return false;
  return g.digits.front() >= '1' && g.digits.front() <= '5';
}

// The digits after the international prefix (a plus sign, or 00 where a
// number is written without one), without a trunk 0 written in
// parentheses (+44 (0)20 7946 0958); nothing for a number written in its
// national form.
// Written into `out`, which the digits of a candidate fit.
std::optional<std::string_view> international_digits(const Groups& g, std::string_view match,
                                                     std::array<char, kMaxGroupDigits>& out) {
  if (!g.plus && !g.digits.starts_with(kInternationalPrefix)) return std::nullopt;
  size_t size = 0;
  for (size_t i = 0; i < match.size() && size < out.size(); ++i) {
    if (match[i] == '(' && i + 2 < match.size() && match[i + 1] == '0' && match[i + 2] == ')') {
      i += 2;
    } else if (is_ascii_digit(static_cast<unsigned char>(match[i]))) {
      out[size++] = match[i];
    }
  }
  std::string_view digits(out.data(), size);
  if (!g.plus) digits.remove_prefix(std::min(digits.size(), kInternationalPrefix.size()));
  return digits;
}

bool first_digit_in(const Groups& g, size_t at, char from, char to) {
  return at < g.digits.size() && g.digits[at] >= from && g.digits[at] <= to;
}

bool runs_are(const Groups& g, std::initializer_list<size_t> runs) {
  return std::equal(g.runs.begin(), g.runs.end(), runs.begin(), runs.end());
}

// A North American number: area code, exchange and line, 3-3-4, with or
// without the country code 1 in front. Area codes begin with 2 to 9.
bool is_north_american(const Groups& g) {
  if (runs_are(g, {kAreaCodeDigits, kAreaCodeDigits, kLineDigits})) return first_digit_in(g, 0, '2', '9');
  return runs_are(g, {1, kAreaCodeDigits, kAreaCodeDigits, kLineDigits}) && g.digits.front() == '1' &&
         first_digit_in(g, 1, '2', '9');
}

// A national number after its trunk prefix 0 (and not the international
// prefix 00), of a length that some plan with a trunk prefix issues.
bool is_trunk_national(const Groups& g) {
  return g.digits.size() >= kTrunkNationalMinDigits && g.digits.size() <= kTrunkNationalMaxDigits &&
         g.digits.front() == '0' && first_digit_in(g, 1, '1', '9');
}

// Written with dots between every group after the trunk prefix, as in
// France and Belgium (01.42.68.53.00, 0470.12.34.56), not as a version, an
// object identifier, a decimal or an address (1.3.6.1.2.1.1); three dotted
// groups without a trunk prefix (555.123.4567) stay ambiguous and are not
// taken. A plus sign leaves the grouping to the plan check.
bool is_dotted_phone(const Groups& g) {
  if (g.plus) return true;
  if (g.runs.size() < kDottedMinGroups) return false;
  const bool dots_only =
      std::all_of(g.gaps.begin(), g.gaps.end(), [](std::string_view gap) { return is_mark(gap, '.'); });
  if (!dots_only) return false;
  const bool national_groups = std::all_of(g.runs.begin(), g.runs.end(), [](size_t r) {
    return r >= kDottedMinGroupDigits && r <= kDottedMaxGroupDigits;
  });
  return national_groups && is_trunk_national(g);
}

// A row of small numbers in ascending order, as lottery draws are written
// (3 12 18 27 38 45, 04-11-23-35-47): five or more numbers of one or two
// digits, each greater than the one before, none above the largest number
// the common lotteries draw. Phone numbers are not written in five pairs
// after a first digit that is not 0, and rarely climb pair by pair.
bool is_number_draw(const Groups& g) {
  if (g.runs.size() < kDrawMinNumbers) return false;
  int last = -1;
  for (size_t i = 0; i < g.runs.size(); ++i) {
    if (g.runs[i] > kDrawMaxDigits) return false;
    const int value = value_of(run_digits(g, i));
    if (value <= last || value > kDrawLargestNumber) return false;
    last = value;
  }
  return true;
}

// Digits that count up one by one (1234-5678, 0123456789): a placeholder or
// a digit alphabet, not a number anyone was given. France shows its own
// example numbers counting up after the trunk 0 in pairs (01 23 45 67 89),
// so only a count from 0 without separators is refused.
bool counts_up(std::string_view digits) {
  for (size_t i = 1; i < digits.size(); ++i)
    if (digits[i] != static_cast<char>('0' + (digits[i - 1] - '0' + 1) % 10)) return false;
  return true;
}

// What the numbering plans allow of a number's grouping and first digits.
// Numbers without an international prefix are judged by the conventions of
// national plans, since their country is not known.
bool breaks_numbering_plans(const Groups& g, std::string_view match) {
  std::array<char, kMaxGroupDigits> buffer;
  if (std::optional<std::string_view> international = international_digits(g, match, buffer))
    return !fits_international_plan(*international);
  // A lone first digit is a trunk prefix (0, or 8 before a Russian number of
  // eleven digits), North America's country code 1, or the first digit of
  // a nine-digit plan without a trunk prefix that writes the rest in pairs
  // (Cameroon's 6 72 23 24 18, its eight-digit numbers of old with the
  // digit put in front).
  if (g.runs.size() >= 2 && g.runs.front() == 1) {
    const char lead = g.digits.front();
    const bool russian_trunk = lead == '8' && g.digits.size() == kRussianTrunkDigits;
    const bool lead_and_pairs = lead >= '2' && runs_are(g, {1, 2, 2, 2, 2});
    if (lead != '0' && !russian_trunk && !lead_and_pairs && !is_north_american(g)) return true;
  }
  // A North American area code never begins with 1 (0 is a trunk prefix).
  if (runs_are(g, {kAreaCodeDigits, kAreaCodeDigits, kLineDigits}) && g.digits.front() == '1') return true;
  // No plan writes its numbers as six or more groups of one or two digits.
  const bool small_groups =
      std::all_of(g.runs.begin(), g.runs.end(), [](size_t r) { return r <= kDrawMaxDigits; });
  if (small_groups && g.runs.size() >= kMaxSmallGroups + 1) return true;
  const bool placeholder = counts_up(g.digits) && (g.runs.size() == 1 || g.digits.front() != '0');
  return is_number_draw(g) || placeholder;
}

// Three or more groups of four digits, as cards and accounts are written.
bool has_card_groups(const Groups& g) {
  const auto four_groups = std::count(g.runs.begin(), g.runs.end(), kCardGroupDigits);
  return static_cast<size_t>(four_groups) >= kCardGroups;
}

// Shapes that are never a phone number, whatever word comes before them.
bool has_other_shape(const Groups& g, std::string_view text, Span span) {
  if (g.loose || holds_date(g) || touches_time(text, span) || touches_letter(text, span)) return true;
  if (in_row_of_numbers(text, span)) return true;
  if (holds_compact_date(g) || is_year_range(g) || is_iso6709_position(g, text, span)) return true;
  if (is_zip_plus_four(g, text, span) || between_letter_codes(text, span) ||
      is_status_and_size(g, text, span))
    return true;
  // After the international prefix 00 comes a country code, never 0: runs
  // of zeros lead octal and hexadecimal constants (00004000).
  if (g.digits.starts_with(kOctalLead)) return true;
  // Decimals, versions, coordinates and addresses are written with dots;
  // phone numbers only in the few dotted styles of national plans.
  if (g.dot && !is_dotted_phone(g)) return true;
  // A lone last digit is a check digit: ISBN 0-306-40615-2, IMEI …-1.
  if (g.runs.size() >= 2 && g.runs.back() == 1) return true;
  if (!g.plus && ean13_valid(g.digits) && !g.digits.starts_with(kInternationalPrefix)) return true;
  // Groups of four as cards and accounts are written; no card number
  // begins with 0 (see has_number_shape).
  if (has_card_groups(g) && g.digits.front() != '0') return true;
  if (g.digits.starts_with(kPiDigits)) return true;
  if (breaks_numbering_plans(g, span.of(text))) return true;
  return unit_follows(text, span.end);
}

// 1 234 567 or 83 200 000: groups of three after the first, as thousands
// are written (a phone number's first digit would be 0 or a plus sign).
bool is_grouped_thousands(const Groups& g, std::string_view match) {
  if (g.plus || g.runs.size() < 3 || g.runs.front() > kThousandsGroupDigits || match.front() == '0')
    return false;
  const bool groups_of_three =
      std::all_of(g.runs.begin() + 1, g.runs.end(), [](size_t r) { return r == kThousandsGroupDigits; });
  const bool blanks =
      std::all_of(g.gaps.begin(), g.gaps.end(), [](std::string_view gap) { return is_mark(gap, ' '); });
  return groups_of_three && blanks;
}

// Shapes that a word naming a phone number can still claim.
bool has_number_shape(const Groups& g, std::string_view text, Span span) {
  // Groups of four after a 0: an account's number, or a mobile number of
  // twelve digits after its trunk 0 (0812-3456-7890) that a phone word
  // names.
  if (has_card_groups(g)) return true;
  if (!g.plus && g.runs.size() == 1) {
    if (g.digits.size() > kBareRunMaxDigits) return true;
    if (g.digits.size() == kUnixSecondsDigits && g.digits.front() == '1') return true;
    // Digits without a single separator are counts, sizes, order, parcel
    // and account numbers unless a prefix makes them a phone number: the
    // international 00 (judged by the plan check) or a trunk 0.
    if (!g.digits.starts_with(kInternationalPrefix) && !is_trunk_national(g)) return true;
  }
  if (!g.plus) {
    const auto long_runs =
        std::count_if(g.runs.begin(), g.runs.end(), [](size_t r) { return r >= kColumnRunDigits; });
    if (long_runs >= 2 || is_grouped_thousands(g, span.of(text))) return true;
    // Three, two and four digits: the shape of a social security number,
    // also of one the detector for those refused.
    if (runs_are(g, {kSsnAreaDigits, kSsnGroupDigits, kSsnSerialDigits})) return true;
  }
  return joined_to_code(text, span);
}

}  // namespace

bool is_card_scheme_number(std::string_view digits) {
  const size_t n = digits.size();
  if (n > kMaxCardDigits) return false;
  return std::any_of(std::begin(kCardSchemes), std::end(kCardSchemes), [&](const CardScheme& s) {
    if ((s.lengths & (1u << n)) == 0 || n < s.prefix_digits) return false;
    uint32_t prefix = 0;
    for (size_t i = 0; i < s.prefix_digits; ++i)
      prefix = prefix * 10 + static_cast<uint32_t>(digits[i] - '0');
    return prefix >= s.first && prefix <= s.last;
  });
}

bool is_phone_lookalike(std::string_view text, Span span) {
  NumberContextReader context(text);
  return is_phone_lookalike(text, span, context);
}

namespace {

bool is_lookalike(const Groups& g, std::string_view text, Span span, NumberContextReader& context_reader) {
  if (has_other_shape(g, text, span)) return true;
  const NumberContext context = context_reader.at(span.start);
  if (context == NumberContext::phone) return false;
  return has_number_shape(g, text, span) || context != NumberContext::none;
}

// Same text as the stage-A whole-date pattern, kept as a pattern of its own.
const SharedRegex kWholeDatePattern{R"(^(\d{4}[-/.]\d{1,2}[-/.]\d{1,2}|\d{1,2}[-/.]\d{1,2}[-/.]\d{4})$)"};

bool is_whole_date_text(std::string_view text, bool ascii) {
  if (ascii) return is_whole_date(trim_ascii_space(text));
  return kWholeDatePattern->is_match(trim_unicode_space(text));
}

}  // namespace

bool is_phone_lookalike(std::string_view text, Span span, NumberContextReader& context_reader) {
  Groups g;
  groups_of(span.of(text), g);
  return g.overflow || is_lookalike(g, text, span, context_reader);
}

// The tests are a conjunction, so the cheap ones come first.
bool is_phone_number(std::string_view text, Span span, NumberContextReader& context) {
  Groups g;
  groups_of(span.of(text), g);
  const size_t digits = g.digits.size();
  if (g.overflow || digits < kPhoneMinDigits || digits > kPhoneMaxDigits || g.loose) return false;
  return !is_whole_date_text(span.of(text), g.ascii) && !is_lookalike(g, text, span, context);
}

std::optional<Span> slashed_phone_within(std::string_view text, Span span, NumberContextReader& context) {
  constexpr size_t kMinDigits = 8, kMaxDigits = 12;
  // After the trunk 0 comes an area code, which never begins with 0.
  if (span.size() < 2 || text[span.start + 1] == '0') return std::nullopt;
  // The groups are taken while the digits stay within the most a plan issues.
  size_t digits = 0;
  size_t end = span.start;
  for (size_t i = span.start; i < span.end;) {
    size_t group_end = i;
    while (group_end < span.end && !is_ascii_digit(static_cast<unsigned char>(text[group_end]))) ++group_end;
    const size_t group_start = group_end;
    while (group_end < span.end && is_ascii_digit(static_cast<unsigned char>(text[group_end]))) ++group_end;
    if (digits + (group_end - group_start) > kMaxDigits) break;
    // Every digit of the match is ASCII where a character outside ASCII can
    // be a digit only in a group that stops the count.
    if (group_start == group_end) return std::nullopt;
    digits += group_end - group_start;
    end = group_end;
    i = group_end;
  }
  if (digits < kMinDigits) return std::nullopt;
  const Span phone{span.start, end};
  // What stands right after the number.
  size_t after = 0;
  const char32_t next = char_at(text, phone.end, &after);
  if (is_code_letter(next) || next == '/' || is_ascii_digit(next)) return std::nullopt;
  if (touches_time(text, phone) || unit_follows(text, phone.end)) return std::nullopt;
  const NumberContext named = context.at(phone.start);
  if (named == NumberContext::phone) return phone;
  if (named != NumberContext::none || joined_to_code(text, phone)) return std::nullopt;
  return phone;
}

bool is_issued_ssn(std::string_view match) {
  constexpr size_t kSsnDigits = kSsnAreaDigits + kSsnGroupDigits + kSsnSerialDigits;
  std::array<char, kSsnDigits> buffer;
  size_t size = 0;
  for (char c : match) {
    if (c < '0' || c > '9') continue;
    if (size == kSsnDigits) return false;
    buffer[size++] = c;
  }
  if (size != kSsnDigits) return false;
  const std::string_view digits(buffer.data(), size);
  const int area = value_of(digits.substr(0, kSsnAreaDigits));
  const int group = value_of(digits.substr(kSsnAreaDigits, kSsnGroupDigits));
  const int serial = value_of(digits.substr(kSsnAreaDigits + kSsnGroupDigits));
  return area != 0 && area != kNeverIssuedArea && area < kFirstUnissuedArea && group != 0 && serial != 0;
}

bool is_ssn_lookalike(std::string_view text, Span span) {
  NumberContextReader context(text);
  return is_ssn_lookalike(text, span, context);
}

bool is_ssn_lookalike(std::string_view text, Span span, NumberContextReader& context_reader) {
  if (!is_issued_ssn(span.of(text))) return true;
  const NumberContext context = context_reader.at(span.start);
  // Named as one, the number may stand in any notation (ssn=…, "ssn":"…").
  if (context == NumberContext::ssn) return false;
  // A longer number cut to this shape, or a code it belongs to.
  const char32_t before = char_before(text, span.start);
  if (before == '+' || before == '(' || in_row_of_numbers(text, span) || joined_to_code(text, span))
    return true;
  return context == NumberContext::phone || context == NumberContext::identifier;
}

bool is_ipv4_lookalike(std::string_view text, Span span) {
  // Part of a longer dotted number or name: an object identifier
  // (1.3.6.1.2.1.1), a version of more than four parts, or a file's name
  // and version (libfoo.so.1.2.3.4).
  const bool dotted_before = span.start >= 2 && text[span.start - 1] == '.' &&
                             std::isalnum(static_cast<unsigned char>(text[span.start - 2]));
  const bool dotted_after = span.end + 1 < text.size() && text[span.end] == '.' &&
                            is_ascii_digit(static_cast<unsigned char>(text[span.end + 1]));
  return dotted_before || dotted_after || version_word_before(text, span.start);
}

}  // namespace fenx
