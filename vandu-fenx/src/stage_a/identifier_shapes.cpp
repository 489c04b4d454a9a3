#include "stage_a/identifier_shapes.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace fenx {

namespace {

constexpr std::string_view kBase58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
// Ripple orders the same kind of alphabet its own way.
constexpr std::string_view kRippleBase58 = "rpshnaf39wBUDNEGHJKLM4PQRST7VWXYZ2bcdeCg65jkm8oFqi1tuvAxyz";
constexpr std::string_view kBech32 = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
constexpr std::string_view kBase32Upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::string_view kBase32Lower = "abcdefghijklmnopqrstuvwxyz234567";
constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kCrockford = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

bool all_of_alphabet(std::string_view text, std::string_view alphabet) {
  return !text.empty() && text.find_first_not_of(alphabet) == std::string_view::npos;
}

bool has_byte_in(std::string_view text, char lo, char hi) {
  return std::any_of(text.begin(), text.end(), [&](char c) { return c >= lo && c <= hi; });
}

// Digits and capitals, and small letters where the alphabet has them: a
// random body nearly always holds all of them, and words and names written
// in the same letters seldom do.
bool reads_as_random(std::string_view text, bool small_letters) {
  return has_byte_in(text, '0', '9') && has_byte_in(text, 'A', 'Z') &&
         (!small_letters || has_byte_in(text, 'a', 'z'));
}

bool is_hex(char c, bool upper) {
  return (c >= '0' && c <= '9') || (upper ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f'));
}

// An address that a fixed prefix and length mark, its body in an alphabet.
struct PrefixedShape {
  std::string_view prefix;
  size_t min_length;
  size_t max_length;
  std::string_view alphabet;
};

// The published forms, by chain. Bitcoin's own 1 and 3 addresses and bc1
// addresses of its usual lengths are the BTC pattern's.
constexpr PrefixedShape kPrefixedAddresses[] = {
    {"L", 34, 34, kBase58},        // Litecoin
    {"M", 34, 34, kBase58},        // Litecoin, script
    {"D", 34, 34, kBase58},        // Dogecoin
    {"A", 34, 34, kBase58},        // Dogecoin, script
    {"X", 34, 34, kBase58},        // Dash
    {"T", 34, 34, kBase58},        // Tron
    {"t1", 35, 35, kBase58},       // Zcash, transparent
    {"t3", 35, 35, kBase58},       // Zcash, transparent script
    {"tz1", 36, 36, kBase58},      // Tezos
    {"tz2", 36, 36, kBase58},      // Tezos
    {"tz3", 36, 36, kBase58},      // Tezos
    {"KT1", 36, 36, kBase58},      // Tezos, contract
    {"4", 95, 95, kBase58},        // Monero
    {"8", 95, 95, kBase58},        // Monero, subaddress
    {"4", 106, 106, kBase58},      // Monero, integrated
    {"1", 47, 48, kBase58},        // Polkadot
    {"5", 48, 48, kBase58},        // Substrate chains
    {"r", 25, 35, kRippleBase58},  // Ripple
    {"G", 56, 56, kBase32Upper},   // Stellar account (its secret seeds begin with S)
};

bool has_prefixed_shape(std::string_view text) {
  return std::any_of(
      std::begin(kPrefixedAddresses), std::end(kPrefixedAddresses), [&](const PrefixedShape& s) {
        const std::string_view body = text.substr(std::min(s.prefix.size(), text.size()));
        return text.size() >= s.min_length && text.size() <= s.max_length &&
               text.substr(0, s.prefix.size()) == s.prefix && all_of_alphabet(body, s.alphabet) &&
               reads_as_random(body, s.alphabet != kBase32Upper);
      });
}

// The human-readable parts of bech32 addresses (and of Nostr's public keys;
// its secret keys are "nsec"). The data part after the separator "1" is at
// least a 20-byte program's worth.
constexpr std::string_view kBech32Parts[] = {"bc",    "tb",   "ltc", "addr", "stake", "cosmos", "osmo",
                                             "terra", "juno", "inj", "sei",  "kava",  "bnb",    "npub"};
constexpr size_t kMinBech32Data = 38;
// Cardano's base addresses, the longest in use, run to a little over a
// hundred characters.
constexpr size_t kMaxBech32Chars = 128;

bool is_bech32_address(std::string_view text) {
  if (text.size() > kMaxBech32Chars) return false;
  std::string lower(text);
  const bool upper = std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  if (upper) {
    // Bech32 is written in one case.
    if (std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return false;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const size_t separator = lower.rfind('1');
  if (separator == std::string::npos) return false;
  const std::string_view part = std::string_view(lower).substr(0, separator);
  const std::string_view data = std::string_view(lower).substr(separator + 1);
  return data.size() >= kMinBech32Data && all_of_alphabet(data, kBech32) &&
         std::find(std::begin(kBech32Parts), std::end(kBech32Parts), part) != std::end(kBech32Parts);
}

// How many bytes a base58 text decodes to.
size_t base58_byte_count(std::string_view text) {
  size_t zeros = 0;
  while (zeros < text.size() && text[zeros] == '1') ++zeros;
  std::vector<uint8_t> bytes;  // little-endian
  for (char c : text.substr(zeros)) {
    uint32_t carry = static_cast<uint32_t>(kBase58.find(c));
    for (uint8_t& b : bytes) {
      carry += static_cast<uint32_t>(b) * 58;
      b = static_cast<uint8_t>(carry & 0xFF);
      carry >>= 8;
    }
    for (; carry > 0; carry >>= 8) bytes.push_back(static_cast<uint8_t>(carry & 0xFF));
  }
  return zeros + bytes.size();
}

// Solana writes an account's 32-byte public key in base58: 32 to 44
// characters that decode to exactly 32 bytes.
bool is_solana_address(std::string_view text) {
  constexpr size_t kMinChars = 32;
  constexpr size_t kMaxChars = 44;
  constexpr size_t kKeyBytes = 32;
  return text.size() >= kMinChars && text.size() <= kMaxChars && all_of_alphabet(text, kBase58) &&
         reads_as_random(text, true) && base58_byte_count(text) == kKeyBytes;
}

// "sha384-…": a digest in base64 after its algorithm's name, as integrity
// attributes, lock files and Nix write it, at the digest's exact length.
struct NamedDigest {
  std::string_view name;
  size_t base64_chars;  // with its padding
};
constexpr NamedDigest kNamedDigests[] = {
    {"md5-", 24}, {"sha1-", 28}, {"sha256-", 44}, {"sha384-", 64}, {"sha512-", 88},
};

bool is_base64_body(std::string_view body) {
  const size_t padding = body.size() - std::min(body.size(), body.find_last_not_of('=') + 1);
  constexpr size_t kMaxPadding = 2;
  return padding <= kMaxPadding && body.size() % 4 == 0 &&
         all_of_alphabet(body.substr(0, body.size() - padding), kBase64);
}

bool is_named_digest(std::string_view text) {
  return std::any_of(std::begin(kNamedDigests), std::end(kNamedDigests), [&](const NamedDigest& d) {
    return text.size() == d.name.size() + d.base64_chars && text.substr(0, d.name.size()) == d.name &&
           is_base64_body(text.substr(d.name.size()));
  });
}

// IPFS: a version-0 identifier is "Qm" and 44 base58 characters (a SHA-256
// multihash), a version-1 one in base32 begins "baf".
bool is_content_identifier(std::string_view text) {
  constexpr size_t kV0Chars = 46;
  constexpr size_t kMinV1Chars = 59;
  if (text.size() == kV0Chars && text.substr(0, 2) == "Qm") return all_of_alphabet(text, kBase58);
  return text.size() >= kMinV1Chars && text.substr(0, 3) == "baf" && all_of_alphabet(text, kBase32Lower);
}

// A UUID without its hyphens: 32 hexadecimal digits in one case, with the
// version digit (1 to 8) and the variant digit (8, 9, a or b) of RFC 9562.
bool is_compact_uuid(std::string_view text) {
  constexpr size_t kChars = 32;
  constexpr size_t kVersionAt = 12;
  constexpr size_t kVariantAt = 16;
  if (text.size() != kChars) return false;
  const bool upper = std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'F'; });
  if (!std::all_of(text.begin(), text.end(), [&](char c) { return is_hex(c, upper); })) return false;
  const char version = text[kVersionAt];
  const char variant = static_cast<char>(text[kVariantAt] | (upper ? 0x20 : 0));
  return version >= '1' && version <= '8' &&
         (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

// A ULID: 26 characters of Crockford's base32, the first ten a time in
// milliseconds, here one between 2000 and 2100.
bool is_ulid(std::string_view text) {
  constexpr size_t kChars = 26;
  constexpr size_t kTimeChars = 10;
  constexpr uint64_t kYear2000 = 946'684'800'000;
  constexpr uint64_t kYear2100 = 4'102'444'800'000;
  if (text.size() != kChars) return false;
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (!all_of_alphabet(upper, kCrockford)) return false;
  uint64_t time = 0;
  for (char c : std::string_view(upper).substr(0, kTimeChars)) time = time * 32 + kCrockford.find(c);
  return time >= kYear2000 && time < kYear2100;
}

// Base64 of written text ("SGVsbG8sIHdvcmxk…"): it decodes to UTF-8 words
// with blanks between them, which a key's random bytes never are. Encoded
// credentials ("user:password") hold no blank and stay what they are. The
// first few kilobytes decide, so a large text is not decoded whole.
bool is_encoded_text(std::string_view text) {
  constexpr size_t kSampleChars = 4096;  // a multiple of 4: whole groups of three bytes
  if (!is_base64_body(text)) return false;
  const bool cut = text.size() > kSampleChars;
  std::string decoded;
  uint32_t bits = 0;
  int held = 0;
  for (char c : text.substr(0, kSampleChars)) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<uint32_t>(kBase64.find(c));
    held += 6;
    if (held >= 8) {
      held -= 8;
      decoded.push_back(static_cast<char>((bits >> held) & 0xFF));
    }
  }
  size_t blanks = 0;
  size_t letters = 0;
  for (size_t i = 0; i < decoded.size(); ++i) {
    const auto b = static_cast<unsigned char>(decoded[i]);
    if (b < 0x20 && b != '\n' && b != '\t') return false;
    if (b == 0x7F) return false;
    blanks += b == ' ' ? 1 : 0;
    letters += ((b | 0x20) >= 'a' && (b | 0x20) <= 'z') || b >= 0x80 ? 1 : 0;
  }
  // Bytes above ASCII must be whole characters.
  for (size_t i = 0; i < decoded.size();) {
    const auto b = static_cast<unsigned char>(decoded[i]);
    const size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (cut && length > 0 && i + length > decoded.size()) break;  // a character the sample cut
    if (length == 0 || i + length > decoded.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(decoded[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return blanks > 0 && 2 * letters >= decoded.size();
}

}  // namespace

bool is_wallet_address(std::string_view text) {
  return has_prefixed_shape(text) || is_bech32_address(text) || is_solana_address(text);
}

bool is_public_identifier(std::string_view text) {
  return is_wallet_address(text) || is_named_digest(text) || is_content_identifier(text) ||
         is_compact_uuid(text) || is_ulid(text) || is_encoded_text(text);
}

}  // namespace fenx
