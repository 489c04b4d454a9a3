#include "stage_a/value_kinds_parcels.h"

#include <array>
#include <cstddef>
#include <string>

#include "stage_a/value_kinds_words.h"

namespace fenx {

namespace {

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_upper(c) || is_digit(c) || (c >= 'a' && c <= 'z'); }

// A word starts at i: no ASCII letter or digit right before it.
bool word_starts(std::string_view t, size_t i) { return i == 0 || !is_alnum(t[i - 1]); }
bool word_ends(std::string_view t, size_t i) { return i >= t.size() || !is_alnum(t[i]); }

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

}  // namespace

bool holds_postal_item_number(std::string_view t) {
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (is_upper(t[i]) && is_upper(t[i + 1]) && word_starts(t, i) && postal_item_number_at(t, i)) return true;
  }
  return false;
}

bool holds_grouped_ups_number(std::string_view t) {
  // "1Z", then sixteen capitals or digits in groups of single blanks, with
  // at least one blank: the number written whole is the UPS pattern's.
  constexpr size_t kBody = 16;
  for (size_t i = t.find("1Z"); i != std::string_view::npos; i = t.find("1Z", i + 1)) {
    if (!word_starts(t, i)) continue;
    size_t at = i + 2;
    size_t body = 0;
    size_t blanks = 0;
    while (at < t.size() && body < kBody) {
      if (is_upper(t[at]) || is_digit(t[at])) {
        ++body;
      } else if (t[at] == ' ' && at + 1 < t.size() && (is_upper(t[at + 1]) || is_digit(t[at + 1]))) {
        ++blanks;
      } else {
        break;
      }
      ++at;
    }
    if (body == kBody && blanks > 0 && word_ends(t, at)) return true;
  }
  return false;
}

namespace {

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
};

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
      ++chars;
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

}  // namespace

bool names_parcel_number(std::string_view t) {
  // Notices are short; the words are not looked for in a document.
  constexpr size_t kMaxNoticeBytes = 4096;
  // The number follows its name within a few words ("lautet", "is", ":").
  constexpr size_t kMaxGap = 40;
  constexpr size_t kMaxGapWords = 2;
  if (t.size() > kMaxNoticeBytes) return false;
  const std::string folded = fold_ascii_case(t);
  for (std::string_view word : kParcelNumberWords) {
    for (size_t found = folded.find(word); found != std::string::npos; found = folded.find(word, found + 1)) {
      const size_t from = found + word.size();
      size_t words = 0;
      for (size_t i = from; i < t.size() && i <= from + kMaxGap; ++i) {
        if (is_digit(t[i]) || is_upper(t[i])) {
          if (parcel_number_at(t, i)) return true;
          // Another number comes first: not this one.
          if (is_digit(t[i])) break;
        }
        // The number follows in the same clause, after two words at most
        // ("lautet", "code:", "is").
        if (t[i] == ',' || t[i] == '.' || t[i] == ';' || t[i] == '!' || t[i] == '?' || t[i] == '\n') break;
        if (is_alnum(t[i]) && !is_alnum(t[i - 1]) && ++words > kMaxGapWords) break;
      }
    }
  }
  return false;
}

}  // namespace fenx
