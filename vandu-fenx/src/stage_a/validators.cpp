#include "stage_a/validators.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "stage_a/iban_registry.h"
#include "stage_a/trim.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

constexpr unsigned kIbanModulus = 97;
constexpr size_t kIbanRotation = 4;
constexpr size_t kIsbn10Length = 10;
constexpr size_t kIsbn13Length = 13;
constexpr size_t kIsbnPrefixLength = 4;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Splits at ':' keeping empty pieces.
std::vector<std::string_view> split_colons(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ':') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool is_hex_group(std::string_view group) {
  if (group.empty() || group.size() > 4) return false;
  for (char c : group) {
    if (!is_hex_digit(c)) return false;
  }
  return true;
}

constexpr size_t kIpv6Groups = 8;

bool is_ipv6_address(std::string_view text) {
  // An embedded IPv4 tail stands for two groups.
  size_t groups_needed = kIpv6Groups;
  size_t last_colon = text.rfind(':');
  if (last_colon == std::string_view::npos) return false;
  std::string_view tail = text.substr(last_colon + 1);
  std::string_view head = text;
  if (tail.find('.') != std::string_view::npos) {
    if (!is_ipv4_address(tail)) return false;
    groups_needed -= 2;
    // A "::" right before the IPv4 tail keeps both its colons.
    bool gap_before_tail = last_colon > 0 && text[last_colon - 1] == ':';
    head = text.substr(0, gap_before_tail ? last_colon + 1 : last_colon);
  }
  size_t gap = head.find("::");
  if (gap != std::string_view::npos) {
    if (head.find("::", gap + 1) != std::string_view::npos) return false;
    std::string_view left = head.substr(0, gap);
    std::string_view right = head.substr(gap + 2);
    size_t count = 0;
    for (std::string_view side : {left, right}) {
      if (side.empty()) continue;
      for (std::string_view group : split_colons(side)) {
        if (!is_hex_group(group)) return false;
        ++count;
      }
    }
    // "::" stands for at least one zero group.
    return count < groups_needed;
  }
  if (head.empty()) return false;
  std::vector<std::string_view> groups = split_colons(head);
  if (groups.size() != groups_needed) return false;
  for (std::string_view group : groups) {
    if (!is_hex_group(group)) return false;
  }
  return true;
}

constexpr size_t kIbanMaxLength = 34;
constexpr size_t kIsbnMaxLength = 17;  // "ISBN" and thirteen digits

// The text without Unicode white space (and without hyphens when asked),
// written into `kept`, or nothing as soon as more bytes would remain than it
// holds: the checks below reject such texts anyway, and long texts are
// common callers. Nothing is allocated: the card and IBAN detectors ask it
// of every candidate.
template <size_t N>
std::optional<std::string_view> compact(std::string_view text, bool drop_hyphens, std::array<char, N>& kept) {
  size_t size = 0;
  for (size_t i = 0; i < text.size();) {
    // ASCII, which most texts are, needs no decoding: its white space is
    // the tab to the carriage return and the blank.
    if (const auto byte = static_cast<unsigned char>(text[i]); byte < 0x80) {
      if (!(byte == ' ' || (byte >= '\t' && byte <= '\r')) && !(drop_hyphens && byte == '-')) {
        if (size + 1 > N) return std::nullopt;
        kept[size++] = static_cast<char>(byte);
      }
      ++i;
      continue;
    }
    char32_t c;
    size_t n = decode_utf8_at(text, i, c);
    if (!is_unicode_space(c) && !(drop_hyphens && c == '-')) {
      if (size + n > N) return std::nullopt;
      for (size_t k = 0; k < n; ++k) kept[size++] = text[i + k];
    }
    i += n;
  }
  return std::string_view(kept.data(), size);
}

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// The IBAN shape (two capitals, two digits, 10 to 30 capitals or digits) in
// ASCII. The shape's pattern also takes digits outside ASCII, whose values
// the check below has none for, so such a text is no IBAN either way.
bool has_iban_shape(std::string_view text) {
  constexpr size_t kMinLength = 14;
  if (text.size() < kMinLength || text.size() > kIbanMaxLength) return false;
  if (!is_capital(text[0]) || !is_capital(text[1]) || !is_ascii_digit(text[2]) || !is_ascii_digit(text[3]))
    return false;
  for (size_t i = kIbanRotation; i < text.size(); ++i) {
    if (!is_capital(text[i]) && !is_ascii_digit(text[i])) return false;
  }
  return true;
}

}  // namespace

bool iban_valid(std::string_view text) {
  std::array<char, kIbanMaxLength> buffer;
  const std::optional<std::string_view> letters = compact(text, false, buffer);
  if (!letters || !has_iban_shape(*letters)) return false;
  if (!issues_ibans(letters->substr(0, 2))) return false;
  // The first four characters moved to the end.
  unsigned remainder = 0;
  for (size_t k = 0; k < letters->size(); ++k) {
    const char c = (*letters)[(k + kIbanRotation) % letters->size()];
    const unsigned value =
        is_ascii_digit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A') + 10;
    remainder = (remainder * (value < 10 ? 10 : 100) + value) % kIbanModulus;
  }
  return remainder == 1;
}

bool isbn_valid(std::string_view text) {
  std::array<char, kIsbnMaxLength> buffer;
  const std::optional<std::string_view> kept = compact(text, true, buffer);
  if (!kept || kept->size() < kIsbnPrefixLength) return false;
  std::string_view rest = *kept;
  std::string_view prefix = rest.substr(0, kIsbnPrefixLength);
  if (prefix == "ISBN" || prefix == "isbn" || prefix == "Isbn") rest.remove_prefix(kIsbnPrefixLength);

  if (rest.size() == kIsbn10Length) {
    unsigned sum = 0;
    for (size_t i = 0; i < kIsbn10Length; ++i) {
      char c = rest[i];
      unsigned value;
      if (is_ascii_digit(c)) {
        value = static_cast<unsigned>(c - '0');
      } else if (i == kIsbn10Length - 1 && (c == 'X' || c == 'x')) {
        value = 10;
      } else {
        return false;
      }
      sum += value * static_cast<unsigned>(kIsbn10Length - i);
    }
    return sum % 11 == 0;
  }
  if (rest.size() == kIsbn13Length) {
    for (char c : rest) {
      if (!is_ascii_digit(c)) return false;
    }
    if (rest.substr(0, 3) != "978" && rest.substr(0, 3) != "979") return false;
    unsigned sum = 0;
    for (size_t i = 0; i < kIsbn13Length; ++i)
      sum += static_cast<unsigned>(rest[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return sum % 10 == 0;
  }
  return false;
}

bool luhn_valid(std::string_view digits) {
  unsigned sum = 0;
  bool doubled = false;
  for (size_t i = digits.size(); i-- > 0;) {
    if (!is_ascii_digit(digits[i])) return false;
    unsigned d = static_cast<unsigned>(digits[i] - '0');
    if (doubled) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

std::string digits_of(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (is_ascii_digit(c)) digits.push_back(c);
  }
  return digits;
}

bool is_ipv4_address(std::string_view text) {
  constexpr size_t kParts = 4;
  constexpr unsigned kMaxOctet = 255;
  size_t parts = 0;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '.') continue;
    std::string_view part = text.substr(start, i - start);
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
    unsigned value = 0;
    for (char c : part) {
      if (!is_ascii_digit(c)) return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > kMaxOctet) return false;
    ++parts;
    start = i + 1;
  }
  return parts == kParts;
}

bool is_ip_address(std::string_view text) {
  // The longest address in these forms, six full groups and a dotted tail,
  // has 45 characters; longer texts need no closer look.
  constexpr size_t kMaxAddressLength = 45;
  if (text.size() > kMaxAddressLength) return false;
  if (text.find(':') == std::string_view::npos) return is_ipv4_address(text);
  return is_ipv6_address(text);
}

}  // namespace fenx
