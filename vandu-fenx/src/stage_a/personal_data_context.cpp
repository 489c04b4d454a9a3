#include "stage_a/personal_data_context.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "stage_a/personal_data_text.h"

namespace fenx {

namespace {

// What a word right before a number says it is.
enum class Names {
  phone,
  ssn,         // a US social security number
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
    // Lottery draws.
    {"lotto", Names::identifier, false},
    {"lotter", Names::identifier, false},
    {"loto", Names::identifier, false},
    {"lotería", Names::identifier, false},
    {"jackpot", Names::identifier, false},
    {"powerball", Names::identifier, false},
    {"mega millions", Names::identifier, false},
    {"euromillion", Names::identifier, false},
    {"eurojackpot", Names::identifier, false},
    {"superenalotto", Names::identifier, false},
    {"keno", Names::identifier, true},
    {"bingo", Names::identifier, true},
    {"winning", Names::identifier, false},
    {"gewinnzahl", Names::identifier, false},
    {"ziehung", Names::identifier, false},
    {"superzahl", Names::identifier, false},
    {"zusatzzahl", Names::identifier, false},
    {"tirage", Names::identifier, false},
    {"numéros gagnants", Names::identifier, false},
    {"sorteo", Names::identifier, false},
    {"estrazion", Names::identifier, false},
    {"лотере", Names::identifier, false},
    {"тираж", Names::identifier, false},
    {"彩票", Names::identifier, false},
    {"宝くじ", Names::identifier, false},
    {"ロト", Names::identifier, false},
    {"로또", Names::identifier, false},
    // Social security numbers.
    {"ssn", Names::ssn, false},
    {"social security", Names::ssn, false},
    {"soc. sec", Names::ssn, false},
    {"soc sec", Names::ssn, false},
    {"ss#", Names::ssn, false},
    // Approximate years.
    {"ca", Names::identifier, true},
    {"circa", Names::identifier, true},
    // Parcels and postal codes.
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
bool is_word_scalar(char32_t c) { return c != '_' && is_code_alnum(c); }

// The most bytes the lower-cased window can take: a character of up to four
// bytes lower-cases to at most four, and the window is widened by at most
// three bytes to a character's start.
constexpr size_t kLowerWindowBytes = 4 * (kContextBytes + 4);

// The text before the candidate on its line, at most kContextBytes of it
// (widened to whole characters), lower-cased into `out`; its length. It is
// asked for every number that could be a phone, so it allocates nothing and
// lower-cases ASCII itself.
size_t context_before(std::string_view text, size_t start, std::array<char, kLowerWindowBytes>& out) {
  size_t from = start > kContextBytes ? start - kContextBytes : 0;
  while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
  // Only the window is searched for the line's start: on a long line a
  // search back to the text's start would cost the whole text per candidate.
  const size_t line = text.substr(from, start - from).find_last_of("\n\r");
  if (line != std::string_view::npos) from += line + 1;
  size_t size = 0;
  for (size_t i = from; i < start;) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out[size++] = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
      ++i;
      continue;
    }
    char32_t c = 0;
    const size_t length = decode_utf8_at(text, i, c);
    if (c > 0x10FFFF) {
      out[size++] = text[i];
    } else {
      utf8proc_uint8_t bytes[4];
      const auto written = utf8proc_encode_char(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)), bytes);
      for (utf8proc_ssize_t k = 0; k < written; ++k) out[size++] = static_cast<char>(bytes[k]);
    }
    i += length;
  }
  return size;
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

}  // namespace

NumberContext number_context(std::string_view text, size_t start) {
  std::array<char, kLowerWindowBytes> lower;
  const std::string_view window(lower.data(), context_before(text, start, lower));
  const WordsByFirstByte& by_first_byte = words_by_first_byte();
  const NamingWord* nearest = nullptr;
  bool number = false;
  for (size_t at = 0; at < window.size();) {
    size_t next = at;
    const char32_t here = char_at(window, at, &next);
    // Most places start no naming word; the character before is read only
    // where one may start.
    const std::vector<const NamingWord*>& candidates = by_first_byte[static_cast<unsigned char>(window[at])];
    if (!candidates.empty() && !is_word_scalar(char_before(window, at)) && !is_ascii_digit(here)) {
      for (const NamingWord* w : candidates) {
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
  if (nearest != nullptr) {
    switch (nearest->names) {
      case Names::phone:
        return NumberContext::phone;
      case Names::ssn:
        return NumberContext::ssn;
      default:
        return NumberContext::identifier;
    }
  }
  return number ? NumberContext::identifier : NumberContext::none;
}

namespace {

// The last part of a name, lower-cased: names in code join their parts by
// capitals, underscores or hyphens (AssemblyVersion, FILE_VERSION).
std::string last_name_part(std::string_view name) {
  size_t from = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    const bool joiner = name[i - 1] == '_' || name[i - 1] == '-';
    const bool capital_after_small =
        name[i] >= 'A' && name[i] <= 'Z' && name[i - 1] >= 'a' && name[i - 1] <= 'z';
    if (joiner || capital_after_small) from = i;
  }
  std::string part(name.substr(from));
  for (char& c : part)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return part;
}

bool is_name_byte(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-'; }

// What may stand between a name and its value: blanks, quotes, a colon or
// an equals sign, an opening bracket, the end of an XML start tag.
bool is_value_gap_byte(char c) {
  return c == ' ' || c == '\t' || c == '"' || c == '\'' || c == ':' || c == '=' || c == '(' || c == '[' ||
         c == '>';
}

constexpr size_t kValueGapMaxBytes = 5;  // `": "` and `" : "` and the like

// Words whose numbers are dotted like addresses without being addresses.
constexpr std::string_view kVersionWords[] = {
    "version", "ver", "build",   "release", "revision", "rev",       "firmware",
    "oid",     "mib", "section", "chapter", "clause",   "abschnitt", "kapitel",
};

}  // namespace

bool version_word_before(std::string_view text, size_t start) {
  size_t at = std::min(start, text.size());
  for (size_t gap = 0; at > 0 && gap < kValueGapMaxBytes && is_value_gap_byte(text[at - 1]); ++gap) --at;
  const size_t name_end = at;
  while (at > 0 && is_name_byte(text[at - 1])) --at;
  if (at == name_end) return false;
  const std::string part = last_name_part(text.substr(at, name_end - at));
  return std::find(std::begin(kVersionWords), std::end(kVersionWords), part) != std::end(kVersionWords);
}

}  // namespace fenx
