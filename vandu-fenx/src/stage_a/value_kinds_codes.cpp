#include "stage_a/value_kinds_codes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "stage_a/value_kinds_words.h"

namespace fenx {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Bytes of a word: ASCII letters and digits, and every byte of a character
// outside ASCII (the letters of other scripts).
bool is_word_byte(char c) {
  return is_ascii_letter(c) || is_digit(c) || static_cast<unsigned char>(c) >= 0x80;
}

// The beginnings of the words that make a code another thing's code, in
// several languages (lower case).
constexpr std::string_view kOtherCodeStems[] = {
    // places and numbering plans
    "zip",
    "post",
    "area",
    "country",
    "länder",
    "pays",
    "dial",
    "vorwahl",
    "iso",
    "iata",
    "airport",
    "station",
    // errors and states
    "error",
    "erreur",
    "fehler",
    "errore",
    "status",
    "exit",
    "return",
    "http",
    "response",
    "reason",
    "event",
    // goods, orders and money
    "product",
    "produkt",
    "produit",
    "article",
    "artikel",
    "item",
    "order",
    "bestell",
    "commande",
    "invoice",
    "rechnung",
    "factur",
    "tax",
    "steuer",
    "vat",
    "sort",
    "bank",
    "branch",
    "swift",
    "bic",
    "account",
    "konto",
    "currency",
    "customs",
    "zoll",
    "ref",
    // parcels
    "track",
    "parcel",
    "shipment",
    "sendung",
    "paket",
    "suivi",
    // offers
    "promo",
    "rabatt",
    "discount",
    "coupon",
    "voucher",
    "gutschein",
    "gift",
    // people, bookings and rooms
    "customer",
    "kunde",
    "client",
    "member",
    "mitglied",
    "employee",
    "mitarbeiter",
    "booking",
    "buchung",
    "reserv",
    "ticket",
    "flight",
    "seat",
    "room",
    "zimmer",
    "table",
    "course",
    "kurs",
    "project",
    "projekt",
    // things that open or mark
    "door",
    "tür",
    "gate",
    "lock",
    "alarm",
    "garage",
    "qr",
    "bar",
    // writing and colours
    "source",
    "quell",
    "sample",
    "example",
    "beispiel",
    "language",
    "sprach",
    "colo",
    "farb",
    "model",
    "dress",
};

bool starts_with_stem(std::string_view word) {
  return std::any_of(std::begin(kOtherCodeStems), std::end(kOtherCodeStems),
                     [&](std::string_view stem) { return word.substr(0, stem.size()) == stem; });
}

// Words that name a one-time code, in many languages (lower case). Most are
// found inside longer words too: "Bestätigungscode", "passcode", "kodunuz".
constexpr std::string_view kCodeWords[] = {
    // Latin scripts
    "code",
    "codice",
    "código",
    "codigo",
    "codul",
    "kod",
    "kód",
    "koodi",
    "otp",
    "one-time password",
    "one time password",
    "einmalpasswort",
    "verif",
    "mã",
    // Cyrillic, Greek, Hebrew, Arabic, Persian, Devanagari, Thai
    "код",
    "κωδικ",
    "קוד",
    "رمز",
    "كود",
    "کد",
    "ओटीपी",
    "कोड",
    "รหัส",
    // Chinese, Japanese, Korean
    "验证码",
    "驗證碼",
    "校验码",
    "动态码",
    "确认码",
    "コード",
    "認証番号",
    "確認番号",
    "인증번호",
    "인증 번호",
    "인증코드",
    "확인코드",
    "승인번호",
};
constexpr size_t kLongestCodeWord = longest_word(kCodeWords);
// How far after its name a code may stand, and before it; and how far
// after it when the sentence ends by giving it ("Your OTP for the payment of
// INR 1,250.00 at AMAZON is 482913.").
constexpr size_t kMaxAfterBytes = 60;
constexpr size_t kMaxBeforeBytes = 40;
constexpr size_t kMaxGivenAfterBytes = 120;
// The words that give a code at the end of its sentence, right before it.
constexpr std::string_view kGivingWords[] = {"is", "ist", "est", "es", "è", "é", "är", "er", "jest", "je"};

// Code words that count only as whole words (ASCII ones found inside too
// many other words).
constexpr std::string_view kWholeCodeWords[] = {"tan", "mtan", "pin-code"};

struct DigitGroup {
  size_t start;
  size_t end;
  std::string digits;
  bool google;  // written after "G-"
};

// The candidate codes of a text: four to eight ASCII digits, or two or
// three short groups of them joined by single blanks or hyphens ("482-019",
// "66 12 09"); not a part of a longer number, a decimal, a clock time, a
// date, a phone number, a price or a measure.
std::vector<DigitGroup> digit_groups(std::string_view t) {
  constexpr size_t kMinDigits = 4;
  constexpr size_t kMaxDigits = 8;
  std::vector<DigitGroup> groups;
  size_t i = 0;
  while ((i = find_ascii_digit(t, i)) < t.size()) {
    const size_t start = i;
    std::string digits;
    size_t run_end = i;
    size_t parts = 0;
    size_t first_run = 0;
    bool even = true;
    while (true) {
      size_t j = run_end;
      while (j < t.size() && is_digit(t[j])) ++j;
      const size_t run = j - run_end;
      if (parts == 0) first_run = run;
      even = even && run == first_run;
      digits.append(t.substr(run_end, run));
      ++parts;
      run_end = j;
      const bool joined = j + 1 < t.size() && (t[j] == ' ' || t[j] == '-') && is_digit(t[j + 1]);
      if (!joined) break;
      run_end = j + 1;
    }
    i = run_end;
    // Joined groups are codes only when short and even (3-3, 2-2-2).
    if (parts > 1 && (!even || first_run > 3 || parts > 3)) continue;
    if (digits.size() < kMinDigits || digits.size() > kMaxDigits) continue;
    const char before = start > 0 ? t[start - 1] : ' ';
    const char after = run_end < t.size() ? t[run_end] : ' ';
    const char after_next = run_end + 1 < t.size() ? t[run_end + 1] : ' ';
    const bool glued_before = is_ascii_letter(before) || before == '+' || before == '/' || before == '$' ||
                              before == '.' || before == ',';
    const bool glued_after = is_ascii_letter(after) || after == '/' || after == '%' ||
                             ((after == '.' || after == ',' || after == ':') && is_digit(after_next));
    // Google writes its six digits after "G-".
    constexpr size_t kGoogleDigits = 6;
    const bool google = digits.size() == kGoogleDigits && parts == 1 && start >= 2 && t[start - 1] == '-' &&
                        t[start - 2] == 'G' && (start == 2 || !is_word_byte(t[start - 3]));
    if (google || (!glued_before && !glued_after))
      groups.push_back({start, run_end, std::move(digits), google});
  }
  return groups;
}

// Where the code words stand in [lo, hi) of the folded text, as [start,
// end) spans of it.
std::vector<std::pair<size_t, size_t>> code_word_spans(std::string_view folded, size_t lo, size_t hi) {
  std::vector<std::pair<size_t, size_t>> spans;
  const std::string_view window = folded.substr(lo, hi - lo);
  for (std::string_view word : kCodeWords) {
    for (size_t at = window.find(word); at != std::string_view::npos; at = window.find(word, at + 1))
      spans.emplace_back(lo + at, lo + at + word.size());
  }
  for (std::string_view word : kWholeCodeWords) {
    for (size_t at = window.find(word); at != std::string_view::npos; at = window.find(word, at + 1)) {
      const size_t start = lo + at;
      const size_t end = start + word.size();
      const bool whole = (start == 0 || !is_word_byte(folded[start - 1])) &&
                         (end >= folded.size() || !is_word_byte(folded[end]));
      if (whole) spans.emplace_back(start, end);
    }
  }
  return spans;
}

// The word next to a code word qualifies it only in the same phrase: blanks
// or a hyphen between them ("ZIP code", "Promo-Code"), not a comma, a stop
// or a colon ("Dear customer, OTP for ...").
bool joins_phrase(char c) { return c == ' ' || c == '\t' || c == '-'; }

std::string_view word_before(std::string_view folded, size_t at) {
  size_t end = at;
  while (end > 0 && joins_phrase(folded[end - 1])) --end;
  size_t start = end;
  while (start > 0 && is_word_byte(folded[start - 1])) --start;
  return folded.substr(start, end - start);
}

std::string_view word_after(std::string_view folded, size_t at) {
  size_t start = at;
  while (start < folded.size() && joins_phrase(folded[start])) ++start;
  size_t end = start;
  while (end < folded.size() && is_word_byte(folded[end])) ++end;
  return folded.substr(start, end - start);
}

bool names_other_code_folded(std::string_view folded, size_t start, size_t end) {
  size_t word_start = start;
  while (word_start > 0 && is_word_byte(folded[word_start - 1])) --word_start;
  size_t word_end = end;
  while (word_end < folded.size() && is_word_byte(folded[word_end])) ++word_end;
  if (word_start < start && starts_with_stem(folded.substr(word_start, start - word_start))) return true;
  return starts_with_stem(word_before(folded, word_start)) || starts_with_stem(word_after(folded, word_end));
}

// How many words a stretch of text holds.
size_t word_count(std::string_view s) {
  size_t words = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (is_word_byte(s[i]) && (i == 0 || !is_word_byte(s[i - 1]))) ++words;
  return words;
}

// The code ends a clause: the text ends, or a stop, comma, bracket or the
// like follows it (not a further word: "at 1400 tomorrow" is a time).
bool ends_clause(std::string_view t, size_t end) {
  size_t i = end;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i >= t.size() || t[i] == '\n') return true;
  return !is_word_byte(t[i]) || static_cast<unsigned char>(t[i]) >= 0x80;
}

// The sentence names its code first and gives it last: the word before the
// code gives it ("... is 482913."), the code ends the sentence, and no stop
// stands between the name and the code (a decimal's point is no stop).
bool is_given_at_sentence_end(std::string_view t, std::string_view gap, const DigitGroup& g) {
  if (!ends_clause(t, g.end)) return false;
  for (size_t i = 0; i < gap.size(); ++i) {
    const char c = gap[i];
    const bool decimal =
        (c == '.' || c == ',') && i > 0 && i + 1 < gap.size() && is_digit(gap[i - 1]) && is_digit(gap[i + 1]);
    if ((c == '.' || c == '!' || c == '?' || c == ';' || c == '\n') && !decimal) return false;
  }
  std::string_view before = gap;
  while (!before.empty() && (before.back() == ' ' || before.back() == ':')) before.remove_suffix(1);
  size_t word = before.size();
  while (word > 0 && is_word_byte(before[word - 1])) --word;
  const std::string last = fold_case(before.substr(word));
  return std::find(std::begin(kGivingWords), std::end(kGivingWords), last) != std::end(kGivingWords);
}

// Whether the group is given as the code named at [start, end): it follows
// the name within a few words ("is", "lautet", "de vérification est") or
// comes right before it ("482019 is your code", "Use 482-019 to verify").
// Four digits are as often a time, a year or a port: they must follow the
// name closely and end their clause.
bool gives_code(std::string_view t, size_t start, size_t end, const DigitGroup& g) {
  constexpr size_t kMaxAfterWords = 5;
  constexpr size_t kMaxBeforeWords = 3;
  constexpr size_t kShortCodeDigits = 4;
  constexpr size_t kMaxShortCodeWords = 2;
  const bool short_code = g.digits.size() == kShortCodeDigits;
  if (short_code && !ends_clause(t, g.end)) return false;
  // Four digits from 1900 to 2099 are a year unless a colon gives them.
  const bool year = short_code && (g.digits.starts_with("19") || g.digits.starts_with("20"));
  if (year && (g.start < end || t.substr(end, g.start - end).find(':') == std::string_view::npos))
    return false;
  const size_t max_words = short_code ? kMaxShortCodeWords : kMaxAfterWords;
  if (g.start >= end && g.start - end <= kMaxGivenAfterBytes) {
    // The rest of the name's own word ("-code", "codisi") is no gap word.
    size_t from = end;
    while (from < g.start && is_word_byte(t[from])) ++from;
    const std::string_view gap = t.substr(from, g.start - from);
    if (g.start - end <= kMaxAfterBytes && word_count(gap) <= max_words) return true;
    return !short_code && is_given_at_sentence_end(t, gap, g);
  }
  if (g.end <= start && start - g.end <= kMaxBeforeBytes) {
    size_t to = start;
    while (to > g.end && is_word_byte(t[to - 1])) --to;
    return word_count(t.substr(g.end, to - g.end)) <= std::min(max_words, kMaxBeforeWords);
  }
  return false;
}

}  // namespace

bool names_other_code(std::string_view text, size_t start, size_t end) {
  return names_other_code_folded(fold_case(text), start, end);
}

bool is_one_time_code_message(std::string_view t) {
  // A code comes in a text message or a notification, not in a document.
  constexpr size_t kMaxMessageBytes = 1024;
  if (t.size() > kMaxMessageBytes) return false;
  std::vector<DigitGroup> groups = digit_groups(t);
  if (groups.empty()) return false;
  // One code, however often it is repeated.
  if (std::any_of(groups.begin(), groups.end(),
                  [&](const DigitGroup& g) { return g.digits != groups[0].digits; }))
    return false;
  if (std::any_of(groups.begin(), groups.end(), [](const DigitGroup& g) { return g.google; })) return true;
  // The names are looked for only around the codes: as far before a code
  // as a name may stand, and after it, with the name's own length.
  constexpr size_t kReach = kMaxGivenAfterBytes + kLongestCodeWord;
  const std::string folded = fold_case(t);
  for (const DigitGroup& g : groups) {
    const size_t lo = g.start > kReach ? g.start - kReach : 0;
    const size_t hi = std::min(t.size(), g.end + kMaxBeforeBytes + kLongestCodeWord);
    for (const auto& [start, end] : code_word_spans(folded, lo, hi)) {
      if (!names_other_code_folded(folded, start, end) && gives_code(t, start, end, g)) return true;
    }
  }
  return false;
}

}  // namespace fenx
