#include "stage_a/personal_data_checks.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "stage_a/trim.h"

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

// The issuer ranges (leading digits) and number lengths the schemes publish.
constexpr CardScheme kCardSchemes[] = {
    {4, 4, 1, kVisaLengths},                                           // Visa
    {51, 55, 2, kLength16},          {2221, 2720, 4, kLength16},       // Mastercard
    {34, 34, 2, kLength15},          {37, 37, 2, kLength15},           // American Express
    {6011, 6011, 4, kLengths16To19}, {644, 649, 3, kLengths16To19},    // Discover
    {65, 65, 2, kLengths16To19},                                       //
    {300, 305, 3, kLengths14To19},   {3095, 3095, 4, kLengths14To19},  // Diners Club
    {36, 36, 2, kLengths14To19},     {38, 39, 2, kLengths14To19},      //
    {3528, 3589, 4, kLengths16To19},                                   // JCB
    {62, 62, 2, kLengths16To19},     {81, 81, 2, kLengths16To19},      // UnionPay
    {5018, 5018, 4, kLengths13To19}, {5020, 5020, 4, kLengths13To19},  // Maestro
    {5038, 5038, 4, kLengths13To19}, {5893, 5893, 4, kLengths13To19},  //
    {6304, 6304, 4, kLengths13To19}, {6759, 6759, 4, kLengths13To19},  //
    {6761, 6763, 4, kLengths13To19},                                   //
    {2200, 2204, 4, kLengths16To19},                                   // Mir
    {60, 60, 2, kLength16},          {6521, 6522, 4, kLength16},      {508, 508, 3, kLength16},  // RuPay
    {9792, 9792, 4, kLength16},                                                                  // Troy
};
constexpr size_t kMaxCardDigits = 31;  // what the length bits can hold

// ------------------------------------------------------------- characters

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// Letters that form codes with digits: Latin (with its accented forms),
// Greek and Cyrillic, and the underscore of names in code. Scripts written
// without blanks (Chinese, Japanese, Korean, Arabic joined to its digits)
// may put a phone number right after a word, so their letters do not count.
bool is_code_letter(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  constexpr char32_t kMultiply = 0xD7, kDivide = 0xF7;
  return (c >= 0xC0 && c <= 0x24F && c != kMultiply && c != kDivide) || (c >= 0x370 && c <= 0x52F);
}

bool is_alnum(char32_t c) { return is_digit(c) || is_code_letter(c); }

// Punctuation that joins a number to the code it belongs to: INV-2024-…,
// sha256:…, pid=…, 5432/tcp, #4411, 20230311+deb12u1, 55.7~deb12u1.
bool is_joiner(char32_t c) {
  return c == '-' || c == '/' || c == '#' || c == '.' || c == '_' || c == ':' || c == '=' || c == '+' ||
         c == '~';
}

bool is_line_space(char32_t c) { return c == ' ' || c == 0xA0 || c == 0x202F || c == 0x2009 || c == 0x3000; }

// The scalar that ends right before byte `at` (0 at the start), and where it
// starts.
char32_t char_before(std::string_view text, size_t at, size_t* start_out = nullptr) {
  if (at == 0 || at > text.size()) return 0;
  size_t start = at - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && at - start < 4) --start;
  char32_t c = 0;
  decode_utf8_at(text, start, c);
  if (start_out != nullptr) *start_out = start;
  return c;
}

char32_t char_at(std::string_view text, size_t at, size_t* next_out = nullptr) {
  if (at >= text.size()) return 0;
  char32_t c = 0;
  const size_t length = decode_utf8_at(text, at, c);
  if (next_out != nullptr) *next_out = at + length;
  return c;
}

// ------------------------------------------------------------ the shape

struct Groups {
  std::vector<size_t> runs;       // lengths of the ASCII digit runs, in order
  std::vector<std::string> gaps;  // the text between run i and run i + 1
  std::string digits;
  bool plus = false;
  bool dot = false;
  // A tab, a line break or two blanks in a row: columns or lines, not the
  // single separators a phone number is written with.
  bool loose = false;
};

Groups groups_of(std::string_view match) {
  Groups g;
  size_t run = 0;
  std::string gap;
  bool last_space = false;
  for (size_t i = 0; i < match.size();) {
    char32_t c = 0;
    const size_t length = decode_utf8_at(match, i, c);
    if (is_digit(c)) {
      if (run == 0 && !g.runs.empty()) g.gaps.push_back(gap);
      ++run;
      g.digits.push_back(static_cast<char>(c));
      gap.clear();
      last_space = false;
    } else {
      if (run > 0) g.runs.push_back(run);
      run = 0;
      gap.append(match.substr(i, length));
      g.plus = g.plus || c == '+';
      g.dot = g.dot || c == '.';
      const bool space = is_line_space(c) || (c >= '\t' && c <= '\r');
      g.loose = g.loose || (c >= '\t' && c <= '\r') || (space && last_space);
      last_space = space;
    }
    i += length;
  }
  if (run > 0) g.runs.push_back(run);
  return g;
}

constexpr size_t kYearDigits = 4;
constexpr size_t kDayOrMonthMaxDigits = 2;

// Year, month and day (or day, month and year) joined by the same hyphen or
// dot, anywhere in the candidate: 2026-06-11 14, 11.06.2026.
bool holds_date(const Groups& g) {
  for (size_t i = 0; i + 2 < g.runs.size(); ++i) {
    const size_t a = g.runs[i], b = g.runs[i + 1], c = g.runs[i + 2];
    const bool year_first = a == kYearDigits && b <= kDayOrMonthMaxDigits && c <= kDayOrMonthMaxDigits;
    const bool year_last = a <= kDayOrMonthMaxDigits && b <= kDayOrMonthMaxDigits && c == kYearDigits;
    const bool same_mark = g.gaps[i] == g.gaps[i + 1] && (g.gaps[i] == "-" || g.gaps[i] == ".");
    if ((year_first || year_last) && same_mark) return true;
  }
  return false;
}

// The digits of run `i`.
std::string_view run_digits(const Groups& g, size_t i) {
  size_t at = 0;
  for (size_t k = 0; k < i; ++k) at += g.runs[k];
  return std::string_view(g.digits).substr(at, g.runs[i]);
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

// A run of eight digits that reads as year, month and day: 20210110,
// 20260611-0042 (snapshots, builds, document numbers).
bool holds_compact_date(const Groups& g) {
  for (size_t i = 0; i < g.runs.size(); ++i) {
    if (g.runs[i] != kCompactDateDigits) continue;
    const std::string_view run = run_digits(g, i);
    const int month = value_of(run.substr(4, 2));
    const int day = value_of(run.substr(6, 2));
    if (is_year(run.substr(0, 4)) && month >= 1 && month <= kMonths && day >= 1 && day <= kMaxDay)
      return true;
  }
  return false;
}

bool is_hyphen_gap(const std::string& gap) { return gap == "-" || gap == " - "; }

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
  if (g.runs.size() != 2 || g.gaps[0] != "-") return false;
  const bool minutes = g.runs[0] == kLatitudeMinutes && g.runs[1] == kLongitudeMinutes;
  const bool seconds = g.runs[0] == kLatitudeSeconds && g.runs[1] == kLongitudeSeconds;
  const bool signed_start = text[span.start] == '+' || (span.start > 0 && text[span.start - 1] == '-');
  return (minutes || seconds) && signed_start;
}

// A US ZIP+4 code after a state's two capitals: MA  02110-1301.
bool is_zip_plus_four(const Groups& g, std::string_view text, Span span) {
  constexpr size_t kZipDigits = 5, kPlusFourDigits = 4;
  if (g.runs.size() != 2 || g.runs[0] != kZipDigits || g.runs[1] != kPlusFourDigits || g.gaps[0] != "-")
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
      is_digit(static_cast<unsigned char>(text[span.end + 1])))
    return true;
  return span.start >= 2 && text[span.start - 1] == ':' &&
         is_digit(static_cast<unsigned char>(text[span.start - 2]));
}

// A letter right next to the candidate: 1Z999AA10123456784, 24564MiB, v10.
bool touches_letter(std::string_view text, Span span) {
  return is_code_letter(char_before(text, span.start)) || is_code_letter(char_at(text, span.end));
}

// Punctuation that joins the candidate to letters or digits on either side:
// INV-2024-000123, pid=4471982, sha256:4b82…, 5432/tcp, 1234567.5.
bool joined_to_code(std::string_view text, Span span) {
  size_t joiner_start = 0;
  if (is_joiner(char_before(text, span.start, &joiner_start)) && is_alnum(char_before(text, joiner_start)))
    return true;
  size_t after_joiner = 0;
  return is_joiner(char_at(text, span.end, &after_joiner)) && is_alnum(char_at(text, after_joiner));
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

// ----------------------------------------------------------- naming words

// What a word right before a number says it is.
enum class Names {
  phone,
  identifier,  // an invoice, order, parcel, article, account, ... number
  number,      // only "number" (No., Nr., #): the word before it decides
};

struct NamingWord {
  std::string_view word;  // lower case
  Names names;
  bool whole;  // must end at a word boundary too (short words)
};

// Each word must start a word; most may go on (Telefonnummer, invoices).
constexpr NamingWord kNamingWords[] = {
    // Phone words, in the languages and scripts of the users.
    {"tel", Names::phone, false},
    {"tél", Names::phone, false},
    {"phone", Names::phone, false},
    {"fon", Names::phone, true},
    {"mobil", Names::phone, false},
    {"móvil", Names::phone, false},
    {"portable", Names::phone, true},
    {"handy", Names::phone, false},
    {"cell", Names::phone, false},
    {"fax", Names::phone, false},
    {"call", Names::phone, false},
    {"ring", Names::phone, true},
    {"anruf", Names::phone, false},
    {"ruf", Names::phone, false},
    {"whatsapp", Names::phone, false},
    {"sms", Names::phone, true},
    {"contact", Names::phone, false},
    {"kontakt", Names::phone, false},
    {"τηλ", Names::phone, false},
    {"тел", Names::phone, false},
    {"моб", Names::phone, false},
    {"звон", Names::phone, false},
    {"電話", Names::phone, false},
    {"电话", Names::phone, false},
    {"手机", Names::phone, false},
    {"携帯", Names::phone, false},
    {"전화", Names::phone, false},
    {"휴대", Names::phone, false},
    {"هاتف", Names::phone, false},
    {"جوال", Names::phone, false},
    {"📞", Names::phone, false},
    {"☎", Names::phone, false},
    {"📱", Names::phone, false},
    // Documents and their numbers.
    {"invoice", Names::identifier, false},
    {"inv", Names::identifier, true},
    {"rechnung", Names::identifier, false},
    {"facture", Names::identifier, false},
    {"factura", Names::identifier, false},
    {"fattura", Names::identifier, false},
    {"faktur", Names::identifier, false},
    {"τιμολ", Names::identifier, false},
    {"חשבונית", Names::identifier, false},
    {"הזמנה", Names::identifier, false},
    {"चालान", Names::identifier, false},
    {"ऑर्डर", Names::identifier, false},
    {"طلب", Names::identifier, false},
    {"счёт", Names::identifier, false},
    {"счет", Names::identifier, false},
    {"заказ", Names::identifier, false},
    {"发票", Names::identifier, false},
    {"订单", Names::identifier, false},
    {"注文", Names::identifier, false},
    {"請求", Names::identifier, false},
    {"فاتورة", Names::identifier, false},
    {"order", Names::identifier, false},
    {"bestell", Names::identifier, false},
    {"auftrag", Names::identifier, false},
    {"commande", Names::identifier, false},
    {"pedido", Names::identifier, false},
    {"po", Names::identifier, true},
    {"receipt", Names::identifier, false},
    {"beleg", Names::identifier, false},
    {"quittung", Names::identifier, false},
    {"quote", Names::identifier, false},
    {"angebot", Names::identifier, false},
    {"liefer", Names::identifier, false},
    {"ticket", Names::identifier, false},
    {"case", Names::identifier, true},
    {"ref", Names::identifier, false},
    {"réf", Names::identifier, false},
    {"kunden", Names::identifier, false},
    {"customer", Names::identifier, false},
    {"client", Names::identifier, false},
    {"member", Names::identifier, false},
    {"mitglied", Names::identifier, false},
    {"vertrag", Names::identifier, false},
    {"contract", Names::identifier, false},
    {"account", Names::identifier, false},
    {"konto", Names::identifier, false},
    {"compte", Names::identifier, false},
    {"steuer", Names::identifier, false},
    {"versicherung", Names::identifier, false},
    {"policy", Names::identifier, false},
    // Parcels.
    // Banks, companies and taxes.
    {"blz", Names::identifier, true},
    {"bic", Names::identifier, true},
    {"swift", Names::identifier, true},
    {"routing", Names::identifier, false},
    {"transaction", Names::identifier, false},
    {"transaktion", Names::identifier, false},
    {"payment", Names::identifier, false},
    {"vat", Names::identifier, true},
    {"tva", Names::identifier, true},
    {"ust", Names::identifier, false},
    {"iva", Names::identifier, true},
    {"nif", Names::identifier, true},
    {"nip", Names::identifier, true},
    {"siret", Names::identifier, true},
    {"siren", Names::identifier, true},
    {"gst", Names::identifier, false},
    {"инн", Names::identifier, true},
    {"αφμ", Names::identifier, true},
    // Approximate years.
    {"ca", Names::identifier, true},
    {"circa", Names::identifier, true},
    {"track", Names::identifier, false},
    {"zip", Names::identifier, true},
    {"postal", Names::identifier, false},
    {"postleitzahl", Names::identifier, false},
    {"plz", Names::identifier, true},
    {"sendung", Names::identifier, false},
    {"parcel", Names::identifier, false},
    {"paket", Names::identifier, false},
    {"colis", Names::identifier, false},
    {"shipment", Names::identifier, false},
    {"ups", Names::identifier, true},
    {"usps", Names::identifier, true},
    {"fedex", Names::identifier, true},
    {"dhl", Names::identifier, true},
    {"dpd", Names::identifier, true},
    {"gls", Names::identifier, true},
    {"hermes", Names::identifier, true},
    {"poste", Names::identifier, true},
    // Articles, devices and publications.
    {"isbn", Names::identifier, false},
    {"issn", Names::identifier, false},
    {"ean", Names::identifier, true},
    {"upc", Names::identifier, true},
    {"gtin", Names::identifier, true},
    {"barcode", Names::identifier, false},
    {"sku", Names::identifier, true},
    {"part", Names::identifier, true},
    {"artikel", Names::identifier, false},
    {"article", Names::identifier, false},
    {"imei", Names::identifier, true},
    {"meid", Names::identifier, true},
    {"serial", Names::identifier, false},
    {"serien", Names::identifier, false},
    {"asin", Names::identifier, true},
    {"doi", Names::identifier, true},
    {"pmid", Names::identifier, true},
    {"orcid", Names::identifier, true},
    // Quantities and fields of programs and logs.
    {"version", Names::identifier, false},
    {"build", Names::identifier, false},
    {"release", Names::identifier, false},
    {"pid", Names::identifier, true},
    {"uid", Names::identifier, true},
    {"port", Names::identifier, true},
    {"seed", Names::identifier, true},
    {"hash", Names::identifier, false},
    {"crc", Names::identifier, false},
    {"checksum", Names::identifier, false},
    {"offset", Names::identifier, false},
    {"size", Names::identifier, false},
    {"bytes", Names::identifier, false},
    {"count", Names::identifier, false},
    {"total", Names::identifier, false},
    {"sum", Names::identifier, true},
    {"summe", Names::identifier, false},
    {"betrag", Names::identifier, false},
    {"amount", Names::identifier, false},
    {"epoch", Names::identifier, false},
    {"timestamp", Names::identifier, false},
    {"created", Names::identifier, false},
    {"updated", Names::identifier, false},
    {"modified", Names::identifier, false},
    {"uptime", Names::identifier, false},
    {"elapsed", Names::identifier, false},
    {"duration", Names::identifier, false},
    {"inode", Names::identifier, false},
    {"page", Names::identifier, false},
    {"line", Names::identifier, false},
    // "Number" alone.
    {"id", Names::number, true},
    {"no", Names::number, true},
    {"nr", Names::number, true},
    {"num", Names::number, true},
    {"nº", Names::number, false},
    {"n°", Names::number, false},
    {"№", Names::number, false},
    {"#", Names::number, false},
    {"номер", Names::number, false},
    {"αριθμ", Names::number, false},
    {"رقم", Names::number, false},
    {"מספר", Names::number, false},
    {"संख्या", Names::number, false},
    {"番号", Names::number, false},
    {"编号", Names::number, false},
    {"号码", Names::number, false},
    {"번호", Names::number, false},
};

// How far back on its line a naming word is looked for.
constexpr size_t kContextBytes = 48;

// Words in names of code are joined by underscores (rx_bytes, updated_at):
// there an underscore starts a word.
bool is_word_scalar(char32_t c) { return c != '_' && is_alnum(c); }

// The text before the candidate on its line, at most kContextBytes of it
// (widened to whole characters), lower-cased.
std::string context_before(std::string_view text, size_t start) {
  size_t from = start > kContextBytes ? start - kContextBytes : 0;
  while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
  // Only the window is searched for the line's start: on a long line a
  // search back to the text's start would cost the whole text per candidate.
  const size_t line = text.substr(from, start - from).find_last_of("\n\r");
  if (line != std::string_view::npos) from += line + 1;
  std::string lower;
  for (size_t i = from; i < start;) {
    char32_t c = 0;
    const size_t length = decode_utf8_at(text, i, c);
    if (c > 0x10FFFF) {
      lower.push_back(text[i]);
    } else {
      utf8proc_uint8_t bytes[4];
      const auto written = utf8proc_encode_char(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)), bytes);
      lower.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(written));
    }
    i += length;
  }
  return lower;
}

// The naming words by their first byte, so that each place of a window is
// compared with the few words that may start there.
using WordsByFirstByte = std::array<std::vector<const NamingWord*>, 256>;

const WordsByFirstByte& words_by_first_byte() {
  static const WordsByFirstByte table = [] {
    WordsByFirstByte out;
    for (const NamingWord& w : kNamingWords) out[static_cast<unsigned char>(w.word.front())].push_back(&w);
    return out;
  }();
  return table;
}

enum class Context { none, phone, identifier };

// The nearest naming word before the candidate decides; "number" words
// leave it to a word further back, and name an identifier when none is.
Context context_of(std::string_view text, size_t start) {
  const std::string lower = context_before(text, start);
  const std::string_view window = lower;
  const WordsByFirstByte& by_first_byte = words_by_first_byte();
  const NamingWord* nearest = nullptr;
  bool number = false;
  for (size_t at = 0; at < window.size();) {
    size_t next = at;
    const char32_t here = char_at(window, at, &next);
    if (!is_word_scalar(char_before(window, at)) && !is_digit(here)) {
      for (const NamingWord* w : by_first_byte[static_cast<unsigned char>(window[at])]) {
        if (!window.substr(at).starts_with(w->word)) continue;
        if (w->whole && is_word_scalar(char_at(window, at + w->word.size()))) continue;
        if (w->names == Names::number) {
          number = true;
        } else {
          nearest = w;
        }
      }
    }
    at = next;
  }
  if (nearest != nullptr) return nearest->names == Names::phone ? Context::phone : Context::identifier;
  return number ? Context::identifier : Context::none;
}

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
    if (is_digit(c)) return false;
  }
  const std::string word = [&] {
    std::string lower(text.substr(at, word_end - at));
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
  }();
  if (word.empty()) return false;
  return std::find(std::begin(kUnitWords), std::end(kUnitWords), word) != std::end(kUnitWords) ||
         std::any_of(std::begin(kUnitSigns), std::end(kUnitSigns),
                     [&](std::string_view sign) { return word.starts_with(sign); });
}

constexpr size_t kUnixSecondsDigits = 10;  // 2001 to 2033 begin with 1
constexpr size_t kBareRunMaxDigits = 12;   // longer runs without separators: codes, not phones
constexpr size_t kColumnRunDigits = 6;     // two such runs side by side: table columns
constexpr size_t kCardGroupDigits = 4;     // three such groups: a card or account number
constexpr size_t kCardGroups = 3;
constexpr size_t kThousandsGroupDigits = 3;
constexpr std::string_view kPiDigits = "3141592";
constexpr std::string_view kInternationalPrefix = "00";
constexpr std::string_view kOctalLead = "000";

// Another number right before or after the candidate, a blank apart: the
// candidate is a cut of a row of numbers that the phone pattern, bounded in
// length, could not take whole (1200 1350 1500).
bool in_row_of_numbers(std::string_view text, Span span) {
  const bool before = span.start >= 2 && text[span.start - 1] == ' ' &&
                      is_digit(static_cast<unsigned char>(text[span.start - 2]));
  const bool after = span.end + 1 < text.size() && text[span.end] == ' ' &&
                     is_digit(static_cast<unsigned char>(text[span.end + 1]));
  return before || after;
}

// Shapes that are never a phone number, whatever word comes before them.
bool has_other_shape(const Groups& g, std::string_view text, Span span) {
  if (g.loose || holds_date(g) || touches_time(text, span) || touches_letter(text, span)) return true;
  if (in_row_of_numbers(text, span)) return true;
  if (holds_compact_date(g) || is_year_range(g) || is_iso6709_position(g, text, span)) return true;
  if (is_zip_plus_four(g, text, span)) return true;
  // After the international prefix 00 comes a country code, never 0: runs
  // of zeros lead octal and hexadecimal constants (00004000).
  if (g.digits.starts_with(kOctalLead)) return true;
  // Phone numbers are not written with a single dot; decimals, versions
  // and coordinates are (two dots or more the caller already refused).
  if (g.dot && !g.plus) return true;
  // A lone last digit is a check digit: ISBN 0-306-40615-2, IMEI …-1.
  if (g.runs.size() >= 2 && g.runs.back() == 1) return true;
  if (!g.plus && ean13_valid(g.digits) && !g.digits.starts_with(kInternationalPrefix)) return true;
  const auto four_groups = std::count(g.runs.begin(), g.runs.end(), kCardGroupDigits);
  if (static_cast<size_t>(four_groups) >= kCardGroups) return true;
  if (g.digits.starts_with(kPiDigits)) return true;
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
      std::all_of(g.gaps.begin(), g.gaps.end(), [](const std::string& gap) { return gap == " "; });
  return groups_of_three && blanks;
}

// Shapes that a word naming a phone number can still claim.
bool has_number_shape(const Groups& g, std::string_view text, Span span) {
  if (!g.plus && g.runs.size() == 1) {
    if (g.digits.size() > kBareRunMaxDigits) return true;
    if (g.digits.size() == kUnixSecondsDigits && g.digits.front() == '1') return true;
  }
  if (!g.plus) {
    const auto long_runs =
        std::count_if(g.runs.begin(), g.runs.end(), [](size_t r) { return r >= kColumnRunDigits; });
    if (long_runs >= 2 || is_grouped_thousands(g, span.of(text))) return true;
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
  const Groups g = groups_of(span.of(text));
  if (has_other_shape(g, text, span)) return true;
  const Context context = context_of(text, span.start);
  if (context == Context::phone) return false;
  return has_number_shape(g, text, span) || context == Context::identifier;
}

}  // namespace fenx
