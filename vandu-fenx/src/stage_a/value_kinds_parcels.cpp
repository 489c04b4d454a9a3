#include "stage_a/value_kinds_parcels.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "stage_a/value_kinds_words.h"

namespace fenx {

namespace {

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_upper(c) || is_digit(c) || (c >= 'a' && c <= 'z'); }

// A word starts at i: no ASCII letter or digit right before it.
bool word_starts(std::string_view t, size_t i) { return i == 0 || !is_alnum(t[i - 1]); }
bool word_ends(std::string_view t, size_t i) { return i >= t.size() || !is_alnum(t[i]); }

// Calls visit(i) at each place where two capitals in a row start with a
// digit or a blank after them, as a postal item number's letters do, until
// it returns true; whether one did. Sixteen bytes at a time where the
// machine allows: such places are rare in most texts, even in capitals.
template <class Visit>
bool any_capital_pair_before_digit(std::string_view t, Visit&& visit) {
  size_t i = 0;
#ifdef __SSE2__
  constexpr size_t kBlock = 16;
  const __m128i below_a = _mm_set1_epi8('A' - 1);
  const __m128i above_z = _mm_set1_epi8('Z' + 1);
  const __m128i below_0 = _mm_set1_epi8('0' - 1);
  const __m128i above_9 = _mm_set1_epi8('9' + 1);
  const __m128i blank = _mm_set1_epi8(' ');
  auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + at)); };
  auto capitals = [&](size_t at) {
    const __m128i bytes = load(at);
    return _mm_and_si128(_mm_cmpgt_epi8(bytes, below_a), _mm_cmplt_epi8(bytes, above_z));
  };
  auto digits_or_blanks = [&](size_t at) {
    const __m128i bytes = load(at);
    return _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(bytes, below_0), _mm_cmplt_epi8(bytes, above_9)),
                        _mm_cmpeq_epi8(bytes, blank));
  };
  for (; i + kBlock + 2 <= t.size(); i += kBlock) {
    const __m128i places =
        _mm_and_si128(_mm_and_si128(capitals(i), capitals(i + 1)), digits_or_blanks(i + 2));
    for (auto found = static_cast<unsigned>(_mm_movemask_epi8(places)); found != 0; found &= found - 1) {
      if (visit(i + static_cast<size_t>(__builtin_ctz(found)))) return true;
    }
  }
#endif
  for (; i + 2 < t.size(); ++i)
    if (is_upper(t[i]) && is_upper(t[i + 1]) && (is_digit(t[i + 2]) || t[i + 2] == ' ') && visit(i))
      return true;
  return false;
}

// A byte that can stand next to the digits of a parcel number.
bool joins_number(char c) { return is_upper(c) || is_digit(c) || c == ' ' || c == '-'; }

// The UPU S10 check digit of eight serial digits.
bool s10_check_holds(const std::array<int, 9>& digits) {
  constexpr std::array<int, 8> kWeights = {8, 6, 4, 2, 3, 5, 9, 7};
  int sum = 0;
  for (size_t i = 0; i < kWeights.size(); ++i) sum += digits[i] * kWeights[i];
  int check = 11 - sum % 11;
  if (check == 10) check = 0;
  if (check == 11) check = 5;
  return check == digits[8];
}

// At i: two capitals, nine digits (single blanks may group them, and stand
// between them and the letters), two capitals; the number ends a word.
bool postal_item_number_at(std::string_view t, size_t i) {
  if (i + 13 > t.size() || !is_upper(t[i]) || !is_upper(t[i + 1])) return false;
  size_t at = i + 2;
  if (at < t.size() && t[at] == ' ') ++at;
  std::array<int, 9> digits{};
  size_t count = 0;
  while (at < t.size() && count < digits.size()) {
    if (is_digit(t[at])) {
      digits[count++] = t[at] - '0';
      ++at;
    } else if (t[at] == ' ' && count > 0 && at + 1 < t.size() && is_digit(t[at + 1])) {
      ++at;
    } else {
      break;
    }
  }
  if (count != digits.size()) return false;
  if (at < t.size() && t[at] == ' ') ++at;
  if (at + 2 > t.size() || !is_upper(t[at]) || !is_upper(t[at + 1]) || !word_ends(t, at + 2)) return false;
  return s10_check_holds(digits);
}

// Words that name a parcel's or a shipment's number, in many languages
// (lower case; ASCII letters of the text are compared without case).
constexpr std::string_view kParcelNumberWords[] = {
    "tracking",
    "track & trace",
    "track and trace",
    "waybill",
    "consignment",
    "shipment number",
    "parcel number",
    "package number",
    "sendungsnummer",
    "paketnummer",
    "sendungsverfolgung",
    "trackingnummer",
    "numéro de suivi",
    "n° de suivi",
    "numéro de colis",
    "número de seguimiento",
    "número de envío",
    "numero di spedizione",
    "tracciamento",
    "código de rastreio",
    "rastreamento",
    "zendingnummer",
    "numer przesyłki",
    "numer paczki",
    "трек-номер",
    "трек номер",
    "номер отслеживания",
    "почтовый идентификатор",
    "номер відправлення",
    "takip numarası",
    "kargo takip",
    "单号",
    "追踪号",
    "追蹤號",
    "查询号",
    "お問い合わせ番号",
    "追跡番号",
    "伝票番号",
    "운송장",
    "송장번호",
    "رقم التتبع",
    "رقم الشحنة",
    "מספר מעקב",
    "mã vận đơn",
    "เลขพัสดุ",
    // The item itself, as notices name it before its number ("Your
    // shipment 1313…", "Ihre Sendung 3318…", "Votre colis 6A12…").
    "shipment",
    "parcel",
    "package",
    "sendung",
    "paket",
    "colis",
    "envío",
    "paquete",
    "encomenda",
    "pacco",
    "spedizione",
    "pakket",
    "zending",
    "przesyłka",
    "paczka",
    "zásilka",
    "gönderi",
    "посылка",
    "отправление",
    "посилка",
    "δέμα",
    "包裹",
    "荷物",
    "택배",
};

// The longest of the words in bytes, and how far after it the number may
// stand.
constexpr size_t kLongestWord = longest_word(kParcelNumberWords);
constexpr size_t kMaxGap = 40;

// A parcel number as a notice gives it: groups of capitals and digits joined
// by single blanks or hyphens, every group after the first at least three
// long (dates and clock times are not numbers of this kind), ten to 34
// characters, six digits or more.
bool parcel_number_at(std::string_view t, size_t i) {
  constexpr size_t kMinChars = 10;
  constexpr size_t kMaxChars = 34;
  constexpr size_t kMinDigits = 6;
  constexpr size_t kMinLaterGroup = 3;
  if (!word_starts(t, i)) return false;
  size_t chars = 0;
  size_t digits = 0;
  size_t group = 0;
  size_t groups = 0;
  size_t at = i;
  while (at < t.size()) {
    const char c = t[at];
    if (is_upper(c) || is_digit(c)) {
      if (++chars > kMaxChars) return false;
      ++group;
      digits += is_digit(c) ? 1 : 0;
      ++at;
      continue;
    }
    const bool joint =
        (c == ' ' || c == '-') && at + 1 < t.size() && (is_upper(t[at + 1]) || is_digit(t[at + 1]));
    if (!joint) break;
    if (groups > 0 && group < kMinLaterGroup) return false;
    ++groups;
    group = 0;
    ++at;
  }
  if (groups > 0 && group < kMinLaterGroup) return false;
  return word_ends(t, at) && chars >= kMinChars && chars <= kMaxChars && digits >= kMinDigits;
}

// Words between a parcel's word and a number that make it another thing's
// number: "your package from order 123-…", "Paket zur Bestellung 302…",
// "package version 2024…" (lower case, looked for inside words too:
// "Kundennummer").
constexpr std::string_view kOtherNumberWords[] = {
    "order",   "bestell", "commande", "pedido",  "ordine",  "zamówien",  "заказ",     "注文",
    "订单",    "invoice", "rechnung", "facture", "factura", "fattura",   "customer",  "kunde",
    "client",  "account", "konto",    "booking", "buchung", "reserv",    "ticket",    "version",
    "release", "build",   "case",     "claim",   "auftrag", "référence", "reference",
};

// The number follows its name (ending at `from`) in the same clause, after
// two words at most ("lautet", "code:", "is") and no other number, and no
// word there makes it another thing's.
bool names_number_at(std::string_view t, size_t from, size_t number) {
  constexpr size_t kMaxGapWords = 2;
  size_t words = 0;
  for (size_t i = from; i < number; ++i) {
    const char c = t[i];
    if (is_digit(c) || c == ',' || c == '.' || c == ';' || c == '!' || c == '?' || c == '\n') return false;
    if (is_alnum(c) && !is_alnum(t[i - 1]) && ++words > kMaxGapWords) return false;
  }
  if (words == 0) return true;
  const std::string gap = fold_case(t.substr(from, number - from));
  return std::none_of(std::begin(kOtherNumberWords), std::end(kOtherNumberWords),
                      [&](std::string_view word) { return gap.find(word) != std::string::npos; });
}

// A UPS number written in groups ("1Z 999 AA1 01 2345 6784") at i: "1Z",
// then sixteen capitals or digits in groups of single blanks, with at least
// one blank (the number written whole is the UPS pattern's); the last ten
// are the service code and the package number, all digits.
bool grouped_ups_number_at(std::string_view t, size_t i) {
  constexpr size_t kBody = 16;
  constexpr size_t kShipper = 6;
  size_t at = i + 2;
  size_t body = 0;
  size_t blanks = 0;
  while (at < t.size() && body < kBody) {
    if (is_digit(t[at]) || (is_upper(t[at]) && body < kShipper)) {
      ++body;
    } else if (t[at] == ' ' && at + 1 < t.size() && (is_upper(t[at + 1]) || is_digit(t[at + 1]))) {
      ++blanks;
    } else {
      break;
    }
    ++at;
  }
  return body == kBody && blanks > 0 && word_ends(t, at);
}

// A parcel number at i that the words before it name.
bool named_parcel_number_at(std::string_view t, size_t i) {
  if (!word_starts(t, i) || !parcel_number_at(t, i)) return false;
  const size_t lo = i > kMaxGap + kLongestWord ? i - kMaxGap - kLongestWord : 0;
  const std::string before = fold_case(t.substr(lo, i - lo));
  for (std::string_view word : kParcelNumberWords) {
    for (size_t found = before.find(word); found != std::string::npos; found = before.find(word, found + 1)) {
      const size_t from = lo + found + word.size();
      if (from <= i && i - from <= kMaxGap && names_number_at(t, from, i)) return true;
    }
  }
  return false;
}

// A named number holds digits: it starts at the word that holds the run
// at `run`, or at a group of capitals or digits before it ("JJD 0003 9000").
bool named_parcel_number_around(std::string_view t, size_t run) {
  constexpr size_t kMaxGroupsBack = 2;
  size_t i = run;
  while (i > 0 && (is_upper(t[i - 1]) || is_digit(t[i - 1]))) --i;
  for (size_t back = 0; back <= kMaxGroupsBack; ++back) {
    if (named_parcel_number_at(t, i)) return true;
    if (i < 2 || (t[i - 1] != ' ' && t[i - 1] != '-') || !(is_upper(t[i - 2]) || is_digit(t[i - 2]))) break;
    i -= 1;
    while (i > 0 && (is_upper(t[i - 1]) || is_digit(t[i - 1]))) --i;
  }
  return false;
}

// Numbers that a carrier's own prefix marks, written as one word: Amazon
// Logistics' "TBA" and twelve digits, DHL's label "JJD" and eighteen to
// twenty digits, DHL eCommerce's "GM" and sixteen to twenty-two.
struct CarrierShape {
  std::string_view prefix;
  size_t min_digits;
  size_t max_digits;
};
constexpr CarrierShape kCarrierShapes[] = {{"TBA", 12, 12}, {"JJD", 18, 20}, {"GM", 16, 22}};

// USPS prints its package number (22 digits from 92 to 95) after the
// routing part of the label's barcode: "420" and the ZIP code of five or
// nine digits.
bool is_routed_usps_number(std::string_view digits) {
  constexpr std::string_view kRouting = "420";
  constexpr size_t kPackageDigits = 22;
  for (size_t zip : {5, 9}) {
    if (digits.size() != kRouting.size() + zip + kPackageDigits || !digits.starts_with(kRouting)) continue;
    const std::string_view package = digits.substr(kRouting.size() + zip);
    if (package[0] == '9' && package[1] >= '2' && package[1] <= '5') return true;
  }
  return false;
}

bool carrier_number_at(std::string_view t, size_t i) {
  for (const CarrierShape& shape : kCarrierShapes) {
    if (t.substr(i, shape.prefix.size()) != shape.prefix) continue;
    size_t end = i + shape.prefix.size();
    while (end < t.size() && is_digit(t[end])) ++end;
    const size_t digits = end - i - shape.prefix.size();
    if (digits >= shape.min_digits && digits <= shape.max_digits && word_ends(t, end)) return true;
  }
  return false;
}

// A carrier's prefixed number or a routed USPS number stands in the text as
// a word.
bool has_carrier_number(std::string_view t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (!word_starts(t, i)) continue;
    if (is_upper(t[i]) && carrier_number_at(t, i)) return true;
    if (t[i] == '4') {
      size_t end = i;
      while (end < t.size() && is_digit(t[end])) ++end;
      if (word_ends(t, end) && is_routed_usps_number(t.substr(i, end - i))) return true;
      i = end;
    }
  }
  return false;
}

}  // namespace

ParcelNumbers find_parcel_numbers(std::string_view t, bool digit_stretches) {
  // Notices are short; the words are not looked for in a document.
  constexpr size_t kMaxNoticeBytes = 2048;
  ParcelNumbers found;
  if (digit_stretches) {
    // A grouped UPS number is found from its "Z", a postal item number from
    // its two capitals: both are rare in most texts, digits are not.
    for (size_t z = t.find('Z', 1); z != std::string_view::npos && !found.grouped_ups; z = t.find('Z', z + 1))
      found.grouped_ups = t[z - 1] == '1' && word_starts(t, z - 1) && grouped_ups_number_at(t, z - 1);
    found.postal_item = any_capital_pair_before_digit(
        t, [&](size_t i) { return word_starts(t, i) && postal_item_number_at(t, i); });
  }
  if (t.size() > kMaxNoticeBytes) return found;
  found.carrier = digit_stretches && has_carrier_number(t);
  // A named number holds a run of three digits or more; each run is looked
  // at with the words before it.
  constexpr size_t kMinRun = 3;
  constexpr size_t kMinApartRun = 10;
  for (size_t run = find_ascii_digit(t, 0); run < t.size() && !found.named;) {
    size_t end = run;
    while (end < t.size() && is_digit(t[end])) ++end;
    // A run set apart from capitals, digits, blanks and hyphens is a number
    // of its own ("#987654", "v2.36"), too short for a parcel's unless long.
    const bool apart = (run == 0 || !joins_number(t[run - 1])) && (end == t.size() || !joins_number(t[end]));
    if (end - run >= kMinRun && !(apart && end - run < kMinApartRun))
      found.named = named_parcel_number_around(t, run);
    run = find_ascii_digit(t, end);
  }
  return found;
}

}  // namespace fenx
