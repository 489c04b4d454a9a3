#include "stage_a/personal_data_context.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "stage_a/personal_data_text.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fenx {

namespace {

// What a word right before a number says it is.
enum class Names {
  phone,
  ssn,         // a US social security number
  identifier,  // an invoice, order, parcel, article, account, ... number
  card,        // a payment card
  number,      // only "number" (No., Nr., #): the word before it decides
};

struct NamingWord {
  std::string_view word;  // lower case
  Names names;
  bool whole;  // must end at a word boundary too (short words)
};

// Each word must start a word; most may go on (Telefonnummer, invoices).
constexpr NamingWord kNamingWords[] = {
    // Phone words, in the languages and scripts of the users: the words for
    // a telephone, a mobile and a contact, and their short forms (Spanish
    // "cel", Indonesian and Malay "HP" and "WA", Vietnamese "SĐT").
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
    {"celular", Names::phone, false},
    {"cel", Names::phone, true},
    {"movil", Names::phone, false},
    {"fono", Names::phone, true},
    {"contato", Names::phone, false},
    {"mobiel", Names::phone, false},
    {"gsm", Names::phone, true},
    {"tlf", Names::phone, true},
    {"puhelin", Names::phone, false},
    {"puh", Names::phone, true},
    {"s\u00edmi", Names::phone, false},
    {"t\u0101lr", Names::phone, false},
    {"kom\u00f3rk", Names::phone, false},
    {"kom", Names::phone, true},
    {"cep", Names::phone, true},
    {"hp", Names::phone, true},
    {"wa", Names::phone, true},
    {"ponsel", Names::phone, false},
    {"simu", Names::phone, true},
    {"\u0111i\u1ec7n tho\u1ea1i", Names::phone, false},
    {"s\u0111t", Names::phone, true},
    {"\u0111t", Names::phone, true},
    {"\u03ba\u03b9\u03bd\u03b7\u03c4", Names::phone, false},
    {"\u0443\u0442\u0430\u0441", Names::phone, false},
    {"\u10e2\u10d4\u10da", Names::phone, false},
    {"\u0570\u0565\u057c", Names::phone, false},
    {"\u0e42\u0e17\u0e23", Names::phone, false},
    {"\u092b\u094b\u0928", Names::phone, false},
    {"\u092b\u093c\u094b\u0928", Names::phone, false},
    {"\u092e\u094b\u092c\u093e\u0907\u0932", Names::phone, false},
    {"\u09ab\u09cb\u09a8", Names::phone, false},
    {"\u09ae\u09cb\u09ac\u09be\u0987\u09b2", Names::phone, false},
    {"\u0ba4\u0bca\u0bb2\u0bc8\u0baa\u0bc7\u0b9a\u0bbf", Names::phone, false},
    {"\u0b95\u0bc8\u0baa\u0bc7\u0b9a\u0bbf", Names::phone, false},
    {"\u0daf\u0dd4\u0dbb\u0d9a\u0dae\u0db1", Names::phone, false},
    {"\u1235\u120d\u12ad", Names::phone, false},
    {"\u0627\u0644\u0647\u0627\u062a\u0641", Names::phone, false},
    {"\u0627\u0644\u062c\u0648\u0627\u0644", Names::phone, false},
    {"\u0645\u0648\u0628\u0627\u064a\u0644", Names::phone, false},
    {"\u062a\u0644\u0641\u0648\u0646", Names::phone, false},
    {"\u062a\u0644\u0641\u0646", Names::phone, false},
    {"\u0645\u0648\u0628\u0627\u06cc\u0644", Names::phone, false},
    {"\u0647\u0645\u0631\u0627\u0647", Names::phone, false},
    {"\u0641\u0648\u0646", Names::phone, false},
    {"\u0645\u0648\u0628\u0627\u0626\u0644", Names::phone, false},
    {"\u05d8\u05dc\u05e4\u05d5\u05df", Names::phone, false},
    {"\u05e0\u05d9\u05d9\u05d3", Names::phone, false},
    {"\u05d8\u05dc", Names::phone, true},
    {"\u624b\u6a5f", Names::phone, false},
    {"\u8054\u7cfb", Names::phone, false},
    {"\u806f\u7d61", Names::phone, false},
    {"\ud578\ub4dc\ud3f0", Names::phone, false},
    {"\uc5f0\ub77d\ucc98", Names::phone, false},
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
    // Payment cards: a card's number may follow "No." or "#".
    {"card", Names::card, false},
    {"karte", Names::card, false},
    {"kreditkart", Names::card, false},
    {"carte", Names::card, false},
    {"tarjeta", Names::card, false},
    {"carta", Names::card, false},
    {"cart\u00e3o", Names::card, false},
    {"kaart", Names::card, false},
    {"kort", Names::card, true},
    {"visa", Names::card, true},
    {"mastercard", Names::card, true},
    {"amex", Names::card, true},
    {"cc", Names::card, true},
    {"\u043a\u0430\u0440\u0442", Names::card, false},
    {"\u30ab\u30fc\u30c9", Names::card, false},
    {"\u5361\u53f7", Names::card, false},
    {"\uce74\ub4dc", Names::card, false},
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
    {"postcode", Names::identifier, false},
    {"cep", Names::identifier, true},
    {"c\u00f3digo postal", Names::identifier, false},
    {"codigo postal", Names::identifier, false},
    {"code postal", Names::identifier, false},
    {"\u0438\u043d\u0434\u0435\u043a\u0441", Names::identifier, false},  // индекс
    {"\u3012", Names::identifier, false},                                // 〒, Japan's postal mark
    {"\u90f5\u4fbf", Names::identifier, false},                          // 郵便
    {"\u90ae\u7f16", Names::identifier, false},                          // 邮编
    {"\uc6b0\ud3b8", Names::identifier, false},                          // 우편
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
    {"p/n", Names::identifier, true},
    {"s/n", Names::identifier, true},
    {"pn", Names::identifier, true},
    {"sn", Names::identifier, true},
    {"mpn", Names::identifier, true},
    {"model", Names::identifier, false},
    {"lot", Names::identifier, true},
    {"batch", Names::identifier, false},
    {"charge", Names::identifier, true},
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
    {"ports", Names::identifier, true},
    {"range", Names::identifier, false},
    {"rows", Names::identifier, true},
    {"records", Names::identifier, true},
    {"items", Names::identifier, true},
    {"chapter", Names::identifier, false},
    {"section", Names::identifier, false},
    {"figure", Names::identifier, false},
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

// The lower-cased UTF-8 of a scalar into `out`; its length.
size_t lower_scalar(char32_t c, std::array<unsigned char, 4>& out) {
  utf8proc_uint8_t bytes[4];
  const auto written = utf8proc_encode_char(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)), bytes);
  const auto size = static_cast<size_t>(written);
  for (size_t k = 0; k < size; ++k) out[k] = bytes[k];
  return size;
}

// The scalars written in two bytes (U+0080 to U+07FF: Latin with accents,
// Greek, Cyrillic, Hebrew, Arabic), whose lower-cased bytes are kept.
constexpr char32_t kFirstTwoByteScalar = 0x80;
constexpr char32_t kLastTwoByteScalar = 0x7FF;

// The scalar of a valid two-byte sequence at `at`, or 0.
inline char32_t two_byte_scalar_at(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0xC2 || lead > 0xDF || at + 1 >= text.size()) return 0;
  const auto next = static_cast<unsigned char>(text[at + 1]);
  if ((next & 0xC0) != 0x80) return 0;
  return (char32_t{lead} & 0x1F) << 6 | (char32_t{next} & 0x3F);
}

// The scalar of a valid three-byte sequence at `at` that has no case (see
// is_caseless_wide), or 0: its lower case is itself.
inline char32_t caseless_three_byte_scalar_at(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if ((lead & 0xF0) != 0xE0 || at + 2 >= text.size()) return 0;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  const auto third = static_cast<unsigned char>(text[at + 2]);
  if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) return 0;
  const char32_t c =
      (char32_t{lead} & 0x0F) << 12 | (char32_t{second} & 0x3F) << 6 | (char32_t{third} & 0x3F);
  return is_caseless_wide(c) ? c : 0;
}

// What the walk before a number asks of each ASCII byte, in one look-up.
enum : uint8_t { kWordByte = 1, kLineBreakByte = 2, kMayBeginByte = 4 };

// The naming words in one trie of their lower-cased bytes: a walk from a
// place of the text reads each byte once and meets every word that starts
// there, so no word is compared on its own. The children of a node stand
// together, their bytes in one short row read in place. Most places where a
// word starts begin no naming word beyond its first letter, so the trie also
// knows which pairs of ASCII bytes some naming word begins with: a place
// whose first two bytes are no such pair starts no walk.
}  // namespace

class NamingTrie {
 public:
  static constexpr int32_t kNone = -1;

  NamingTrie() {
    // Built as a plain tree first, then laid out breadth first so that the
    // children of each node stand together.
    struct Draft {
      std::vector<std::pair<unsigned char, int32_t>> children;
      int32_t word = kNone;
    };
    std::vector<Draft> draft(1);
    for (size_t w = 0; w < std::size(kNamingWords); ++w) {
      const std::string_view text = kNamingWords[w].word;
      int32_t node = 0;
      for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        auto& children = draft[node].children;
        auto child =
            std::find_if(children.begin(), children.end(), [&](const auto& e) { return e.first == byte; });
        if (child == children.end()) {
          const auto added = static_cast<int32_t>(draft.size());
          children.emplace_back(byte, added);
          draft.emplace_back();
          node = added;
        } else {
          node = child->second;
        }
      }
      draft[node].word = static_cast<int32_t>(w);
      if (text.size() == 1) {
        one_byte_word_[static_cast<unsigned char>(text[0])] = true;
      } else {
        pairs_[pair_index(static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[1]))] = true;
      }
    }
    std::vector<int32_t> order{0};  // draft nodes in their final order
    nodes_.resize(draft.size());
    for (size_t i = 0; i < order.size(); ++i) {
      Draft& from = draft[order[i]];
      Node& node = nodes_[i];
      node.word = from.word;
      node.first_child = static_cast<int32_t>(order.size());
      node.child_bytes = static_cast<uint32_t>(child_bytes_.size());
      node.child_count = static_cast<uint32_t>(from.children.size());
      std::sort(from.children.begin(), from.children.end());
      for (const auto& [byte, child] : from.children) {
        child_bytes_.push_back(byte);
        order.push_back(child);
      }
    }
    for (int byte = 0; byte < 256; ++byte) root_[byte] = next(0, static_cast<unsigned char>(byte));
    for (int byte = 0; byte < 128; ++byte) {
      const auto c = static_cast<char32_t>(byte);
      const bool digit = c >= '0' && c <= '9';
      const char32_t lower = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
      uint8_t kind = 0;
      if (digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) kind |= kWordByte;
      if (c == '\n' || c == '\r') kind |= kLineBreakByte;
      // No naming word begins with a digit.
      if (!digit && root_[lower] != kNone) kind |= kMayBeginByte;
      ascii_kinds_[byte] = kind;
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if ((kind & kMayBeginByte) != 0 && !letter) other_first_bytes_.push_back(static_cast<char>(c));
    }
    for (char32_t c = kFirstTwoByteScalar; c <= kLastTwoByteScalar; ++c) {
      Lowered& lowered = two_byte_[c - kFirstTwoByteScalar];
      lowered.size = static_cast<uint8_t>(lower_scalar(c, lowered.bytes));
      int32_t node = first(lowered.bytes[0]);
      for (size_t k = 1; k < lowered.size && node != kNone; ++k) node = next(node, lowered.bytes[k]);
      lowered.node = node;
    }
  }
  // A scalar of two bytes lower-cased: its bytes, and the node they lead to
  // from the root.
  struct Lowered {
    std::array<unsigned char, 4> bytes;
    uint8_t size;
    int32_t node;
  };
  const Lowered& two_byte_lowered(char32_t c) const { return two_byte_[c - kFirstTwoByteScalar]; }
  // The ASCII bytes other than letters that begin naming words ("#").
  std::string_view other_first_bytes() const { return other_first_bytes_; }
  // What the walk asks of an ASCII byte (kWordByte, kLineBreakByte,
  // kMayBeginByte).
  uint8_t ascii_kind(unsigned char byte) const { return ascii_kinds_[byte]; }
  // The node after `byte` from the root (kNone for none).
  int32_t first(unsigned char byte) const { return root_[byte]; }
  int32_t next(int32_t node, unsigned char byte) const {
    const Node& n = nodes_[node];
    const unsigned char* bytes = child_bytes_.data() + n.child_bytes;
    for (uint32_t k = 0; k < n.child_count; ++k) {
      if (bytes[k] == byte) return n.first_child + static_cast<int32_t>(k);
    }
    return kNone;
  }
  // The word that ends at `node` (kNone for none).
  int32_t word(int32_t node) const { return nodes_[node].word; }
  // Whether some naming word begins with these lower-cased bytes.
  bool begins_with(std::string_view bytes) const {
    int32_t node = first(static_cast<unsigned char>(bytes[0]));
    for (size_t k = 1; k < bytes.size() && node != kNone; ++k)
      node = next(node, static_cast<unsigned char>(bytes[k]));
    return node != kNone;
  }
  // Whether a naming word may start with these lower-cased ASCII bytes: one
  // is the first byte, or both begin the word.
  bool may_begin(unsigned char first, unsigned char second) const {
    return one_byte_word_[first] || pairs_[pair_index(first, second)];
  }

 private:
  struct Node {
    int32_t first_child = kNone;
    int32_t word = kNone;
    uint32_t child_bytes = 0;  // where the bytes of its children start in child_bytes_
    uint32_t child_count = 0;
  };
  static size_t pair_index(unsigned char first, unsigned char second) { return size_t{first} * 256 + second; }

  std::array<int32_t, 256> root_{};
  std::vector<Node> nodes_;  // nodes_[0] is the root
  std::vector<unsigned char> child_bytes_;
  std::array<bool, 256> one_byte_word_{};
  std::array<uint8_t, 128> ascii_kinds_{};
  std::string other_first_bytes_;
  std::array<Lowered, kLastTwoByteScalar - kFirstTwoByteScalar + 1> two_byte_{};
  std::bitset<256 * 256> pairs_;
};

namespace {

const NamingTrie& naming_trie() {
  static const NamingTrie trie;
  return trie;
}

// The lower-cased UTF-8 of the character at `at` into `out` (at most four
// bytes); its length in the text. A byte that starts no valid character is
// taken as it is.
size_t lower_wide_char_at(std::string_view text, size_t at, std::array<unsigned char, 4>& out,
                          size_t& out_size) {
  const auto byte = static_cast<unsigned char>(text[at]);
  char32_t c = 0;
  const size_t length = decode_utf8_at(text, at, c);
  if (c > 0x10FFFF) {
    out[0] = byte;
    out_size = 1;
    return length;
  }
  out_size = lower_scalar(c, out);
  return length;
}

constexpr std::array<unsigned char, 128> kLowerAscii = [] {
  std::array<unsigned char, 128> table{};
  for (int c = 0; c < 128; ++c)
    table[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  return table;
}();

// is_word_scalar of each ASCII character.
constexpr std::array<bool, 128> kAsciiWord = [] {
  std::array<bool, 128> table{};
  for (int c = 0; c < 128; ++c)
    table[c] = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return table;
}();

bool is_word_char(char32_t c) { return c < 0x80 ? kAsciiWord[c] : is_word_scalar(c); }

inline size_t lower_char_at(const NamingTrie& trie, std::string_view text, size_t at,
                            std::array<unsigned char, 4>& out, size_t& out_size) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) {
    out[0] = kLowerAscii[byte];
    out_size = 1;
    return 1;
  }
  if (const char32_t c = two_byte_scalar_at(text, at); c != 0) {
    const NamingTrie::Lowered& lowered = trie.two_byte_lowered(c);
    out = lowered.bytes;
    out_size = lowered.size;
    return 2;
  }
  if (caseless_three_byte_scalar_at(text, at) != 0) {
    for (size_t k = 0; k < 3; ++k) out[k] = static_cast<unsigned char>(text[at + k]);
    out_size = 3;
    return 3;
  }
  return lower_wide_char_at(text, at, out, out_size);
}

// No naming word holds a digit, a plus sign or an opening parenthesis, the
// first characters of every number asked about: a walk never passes one.
bool no_word_passes(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '('; }

}  // namespace

#ifdef __SSE2__
constexpr size_t kAsciiBlock = 16;

// The run of ASCII bytes (at most sixteen) at a place of the text as the
// walk before a number sees it, a bit for each byte: word bytes, line
// breaks, and bytes that may begin a naming word (the letters and the
// other first bytes of naming words; a few of them begin none, which the
// walk asks again).
struct AsciiBlock {
  size_t size = 0;
  unsigned words = 0;
  unsigned breaks = 0;
  unsigned may_begin = 0;
};

// `at` holds an ASCII byte and sixteen bytes follow it.
AsciiBlock ascii_block(std::string_view text, size_t at, const NamingTrie& trie) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
  AsciiBlock block;
  const auto wide = static_cast<unsigned>(_mm_movemask_epi8(bytes));
  block.size = wide == 0 ? kAsciiBlock : static_cast<size_t>(std::countr_zero(wide));
  const unsigned inside = (1U << block.size) - 1;
  auto in_range = [&](char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(high + 1))));
  };
  auto bits = [&](__m128i mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask)) & inside; };
  auto equal_to = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  const __m128i letters = _mm_or_si128(in_range('a', 'z'), in_range('A', 'Z'));
  block.words = bits(_mm_or_si128(letters, in_range('0', '9')));
  block.breaks = bits(_mm_or_si128(equal_to('\n'), equal_to('\r')));
  __m128i may_begin = letters;
  for (char c : trie.other_first_bytes()) may_begin = _mm_or_si128(may_begin, equal_to(c));
  block.may_begin = bits(may_begin);
  return block;
}
#endif

NumberContextReader::NumberContextReader(std::string_view text) : text_(text), trie_(&naming_trie()) {}

template <class Add>
void NumberContextReader::walk_from(size_t at, size_t bound, Add&& add) const {
  const NamingTrie& trie = *trie_;
  std::array<unsigned char, 4> lower{};
  size_t lower_size = 0;
  size_t next = at + lower_char_at(trie, text_, at, lower, lower_size);
  int32_t node = trie.first(lower[0]);
  for (size_t k = 1; k < lower_size && node != NamingTrie::kNone; ++k) node = trie.next(node, lower[k]);
  while (node != NamingTrie::kNone && next <= bound) {
    const int32_t word = trie.word(node);
    if (word != NamingTrie::kNone) {
      const bool word_after = next < text_.size() && is_word_char(char_at(text_, next));
      // A word that must stand whole and runs on is no naming word, unless
      // the window ends right after it.
      if (!kNamingWords[word].whole || !word_after || next == bound)
        add(Hit{at, next, static_cast<uint32_t>(word), word_after});
    }
    if (next >= bound) break;
    // Most walks go over ASCII letters: read in place.
    const auto byte = static_cast<unsigned char>(text_[next]);
    if (byte < 0x80) {
      node = trie.next(node, kLowerAscii[byte]);
      ++next;
      continue;
    }
    next += lower_char_at(trie, text_, next, lower, lower_size);
    for (size_t k = 0; k < lower_size && node != NamingTrie::kNone; ++k) node = trie.next(node, lower[k]);
  }
}

void NumberContextReader::keep(const Hit& hit) {
  if (hit_count_ == hits_.size()) {
    first_hit_ = (first_hit_ + 1) % hits_.size();
    --hit_count_;
  }
  hits_[(first_hit_ + hit_count_++) % hits_.size()] = hit;
}

NumberContext NumberContextReader::at(size_t start) {
  start = std::min(start, text_.size());
  // The window's start before the line's start is taken into account: the
  // walk passes the line breaks and notes the last one.
  size_t from = start > kContextBytes ? start - kContextBytes : 0;
  while (from > 0 && (static_cast<unsigned char>(text_[from]) & 0xC0) == 0x80) --from;
  // Words found for an earlier number are kept while the windows overlap;
  // the walk goes on from where it stopped. A number before the last one,
  // or one whose first character a word may hold, starts afresh.
  const bool reusable = start < text_.size() && no_word_passes(text_[start]);
  if (!reusable || walked_ > start || walked_ < from) {
    hit_count_ = 0;
    walked_ = from;
    line_start_ = 0;
    before_walked_ = from > 0 && is_word_char(char_before(text_, from));
  }
  const NamingTrie& trie = *trie_;
  auto keep_hit = [this](const Hit& hit) { keep(hit); };
  // Only a word's first character can start a naming word, and of those
  // only the ones some naming word starts with; of an ASCII first byte
  // followed by another, only the pairs some naming word starts with.
  bool before = before_walked_;
  size_t line_start = line_start_;
  // A walk from the ASCII byte at `at`, which starts a word, if a naming
  // word may begin there.
  auto try_ascii_word_start = [&](size_t at, unsigned char byte) {
    const unsigned char first = kLowerAscii[byte];
    const auto second = at + 1 < start ? static_cast<unsigned char>(text_[at + 1]) : 0;
    const bool only_first = at + 1 >= start;
    if (second >= 0x80 || trie.may_begin(first, only_first ? 0 : kLowerAscii[second]))
      walk_from(at, start, keep_hit);
  };
  for (size_t at = walked_; at < start;) {
    const auto byte = static_cast<unsigned char>(text_[at]);
#ifdef __SSE2__
    // A run of ASCII bytes up to sixteen at a time: their word starts are
    // found at once, and only those are looked at.
    if (byte < 0x80 && at + kAsciiBlock <= start) {
      const AsciiBlock block = ascii_block(text_, at, trie);
      const unsigned words_before = (block.words << 1) | (before ? 1U : 0U);
      for (unsigned starts = block.may_begin & ~words_before; starts != 0; starts &= starts - 1) {
        const size_t word_at = at + static_cast<size_t>(std::countr_zero(starts));
        const auto first = static_cast<unsigned char>(text_[word_at]);
        if ((trie.ascii_kind(first) & (kMayBeginByte | kLineBreakByte)) == kMayBeginByte)
          try_ascii_word_start(word_at, first);
      }
      if (block.breaks != 0) line_start = at + static_cast<size_t>(std::bit_width(block.breaks));
      before = ((block.words >> (block.size - 1)) & 1U) != 0;
      at += block.size;
      continue;
    }
#endif
    if (byte < 0x80) {
      const uint8_t kind = trie.ascii_kind(byte);
      if ((kind & kLineBreakByte) != 0) {
        line_start = at + 1;
      } else if (!before && (kind & kMayBeginByte) != 0) {
        try_ascii_word_start(at, byte);
      }
      before = (kind & kWordByte) != 0;
      ++at;
      continue;
    }
    // A scalar of two bytes whose lower case begins no naming word starts
    // no walk.
    if (const char32_t c = two_byte_scalar_at(text_, at); c != 0) {
      if (!before && trie.two_byte_lowered(c).node != NamingTrie::kNone) walk_from(at, start, keep_hit);
      before = is_word_scalar(c);
      at += 2;
      continue;
    }
    // Nor does a character without case (Chinese, Japanese, Korean) that
    // begins none.
    if (caseless_three_byte_scalar_at(text_, at) != 0) {
      if (!before && trie.begins_with(text_.substr(at, 3))) walk_from(at, start, keep_hit);
      before = false;  // no letter of a code
      at += 3;
      continue;
    }
    size_t next = at;
    const char32_t c = char_at(text_, at, &next);
    if (!before) walk_from(at, start, keep_hit);
    before = is_word_scalar(c);
    at = next;
  }
  before_walked_ = before;
  line_start_ = line_start;
  walked_ = std::max(walked_, start);
  if (!reusable) walked_ = text_.size() + 1;  // nothing is kept for the next number
  // Not before the line's start.
  const bool window_at_line = line_start_ > from;
  from = std::max(from, line_start_);
  while (hit_count_ > 0 && hits_[first_hit_].start < from) {
    first_hit_ = (first_hit_ + 1) % hits_.size();
    --hit_count_;
  }

  const Hit* nearest = nullptr;
  bool number = false;
  auto weigh = [&](const Hit& hit) {
    if (kNamingWords[hit.word].whole && hit.word_after && hit.end != start) return;
    if (kNamingWords[hit.word].names == Names::number) {
      number = true;
    } else if (nearest == nullptr || hit.start > nearest->start ||
               (hit.start == nearest->start && hit.word > nearest->word)) {
      nearest = &hit;
    }
  };
  // The window's first character counts as a word's start, and its end as
  // a word's end, whatever stands beyond them: a window that starts inside
  // a word has its own walk from there.
  std::array<Hit, kMaxHitsAtOnePlace> first_hits;
  size_t first_count = 0;
  if (!window_at_line && from < start && from > 0 && is_word_char(char_before(text_, from)))
    walk_from(from, start, [&](const Hit& hit) {
      if (first_count < first_hits.size()) first_hits[first_count++] = hit;
    });
  for (size_t k = 0; k < first_count; ++k) weigh(first_hits[k]);
  for (size_t k = 0; k < hit_count_; ++k) weigh(hits_[(first_hit_ + k) % hits_.size()]);
  if (nearest != nullptr) {
    switch (kNamingWords[nearest->word].names) {
      case Names::phone:
        return NumberContext::phone;
      case Names::ssn:
        return NumberContext::ssn;
      case Names::card:
        return NumberContext::card;
      default:
        return NumberContext::identifier;
    }
  }
  return number ? NumberContext::identifier : NumberContext::none;
}

NumberContext number_context(std::string_view text, size_t start) {
  return NumberContextReader(text).at(start);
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
