#include "stage_a/identifier_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stage_a/secrets.h"
#include "stage_a/value_kinds.h"

namespace {

// Receiving addresses in the forms the chains publish (bodies made up, of
// the right alphabet and length).
constexpr const char* kWallets[] = {
    "LGeb9QfXhe5f1vXHcFDnXbvcXShxAFhAxa",    // Litecoin
    "MRp1jr5Bqe3Lr2uxJXfoyRnsUSotdV9yQ7",    // Litecoin, script
    "D39YEHkUrhwLTZvRdPbeTeFzNk2wJfjmBm",    // Dogecoin
    "XxMbzdd7niEhvdJK85XwhX6Pt5TzA2KUrT",    // Dash
    "Tx83fgq3RneNcyJZG3L157fb3DTKgHAm3x",    // Tron
    "t1NMQ9zxRRWxaRixfkc7gtZJUhonGLUHaLc",   // Zcash
    "tz1N1sTeM2Rgeh94hhNWPkPfnJpY2e4k2QHh",  // Tezos
    "KT1WLefMCQCMqQwfHLsR7ru2dkp9LZFitJGM",  // Tezos contract
    // Monero, an account and a subaddress
    "4CkUim77fMNkvFVtwB6NpiEydVJFs83aDMtvvdCxJNtui6tgPe9TKaswJWPhTKTdT3TAD1XvygZUcnF3pWvqjpaKbNyFx5w",
    "8eK8tG33ztmZDzyzUd41Xp8BZLGj2abT4g8N9HxbXts4PFD8byu8BGsJyt9u1YhdxS4qJGJgaaU4XMru1w4r93845X3wn6Z",
    "1ZYMBM5PRiReLQHDNU89c1noRs6dC3QWfisbRht3gyU4QhY",                  // Polkadot
    "5qmMTmTW2GEbJme5tUFU9y2MQzcsxH8Wm8uojwyasRj7oMdb",                 // Substrate
    "rfte8rXwGiRs2adfjyRUup4vA3pA3kXvmK",                               // Ripple
    "GTFCPGGDULEPLP5ZQXZW2FYP2K26JZJKG764LIRMJUOS2RNTBR6YMLXP",         // Stellar
    "2KmUaeq33DTxmB6HpHMLkt6GnF6A5xcL2i8QJiejzYYm",                     // Solana
    "ltc1q3crgz730k4euykl8f3x88tv6egfev2tvshjpu6",                      // Litecoin bech32
    "BC1QVLYHMYD0KR40MU9SD52DDA6HV6767ZJPTXPFJR",                       // Bitcoin, upper case
    "cosmos1rpeu56zr0ezelpw0xc7v248k8rj3anl03p4k59",                    // Cosmos
    "npub1rm9qxp9p2z7rv4v747kzcne9jt68c4etckth6uwu7k32clzf2pa9x50rru",  // Nostr public key
    // Cardano
    "addr1qc5nln7pvqxwltavvdzu8jfga9rphwylp454kg9z94dyvmwl5xz6yv2el7ymdlnpaaeutazshhuhewqdshfav2dp2e2pg82ult",
};

// Published identifiers of other kinds.
constexpr const char* kOtherIdentifiers[] = {
    "sha256-ypeBEsobvcr6wjGzmiPcTaeG7/gUfE5yuYB3ha/uSLs=",
    "sha512-H0D8ktokFpR1CXnubPWC8tXX0o4YM13gWrxU0FYOD1MChgxlK/CNVgJSql50IQVG82n7u86MEs/HlXsmUv6adQ==",
    "sha1-hvfkN/qlp/zhXR3cuerq6jd2Z7g=",
    "QmhX3DpEJYU3PWpDpsKA7VLTV5EAYqtmKRtyhQBULWXabF",
    "bafybeixssb5xwtpaaijbkdan5wxc7lpar3vdg4tqp72qvcb3ckpi2virbk",
    "8afe332dd9ec4e3db75701be87951cb5",  // a version-4 UUID without hyphens
    "22EF6A80DB544659962E58359C9919F2",
    "01HRPBMMCDC68F85GR6VT8CS16",  // a ULID of 2024
    "01hrpbmmcdc68f85gr6vt8cs16",
    // Base64 of written text, in two scripts.
    "SGVsbG8sIGNsaXBib2FyZCEgVGhpcyBpcyBwbGFpbiB0ZXh0Lg==",
    "0J/RgNC40LLQtdGCLCDQvNC40YAhINCt0YLQviDQv9GA0L7RgdGC0L4g0YLQtdC60YHRgi4=",
};

// Credentials and random tokens that share an alphabet or a prefix with
// the identifiers above, and names written in their letters.
constexpr const char* kNotIdentifiers[] = {
    "SU6J26N5B6EZC5OPENQPMQILCQKCUL3FFHFQSCW4VABVV3Y7EN7ZIUHR",         // a Stellar secret seed
    "nsec1a4hqyvex4n8u9d0rffq8wjdw65vat9z8pxvs9xaewxlkeu8jucd8qany4k",  // a Nostr secret key
    // A Solana key pair's 64 bytes: its secret.
    "2jWT7qfWXWRwsoZgNABP8eoFBizpCDUE76TCRMPynyyGwFgdQtAXDKKQLjN6wUZUDzeQHRn7Lc1ayBdwL1XR4UdR",
    "1jGaxWcdRzQcS9hJkUIhCaf2O0d7lnRBUkmjHfIR",
    "Lytw6RGbqEXCgf5w90pcMT6WLpY81ZUDRN",                 // Litecoin's length, but a 0 in it
    "CwR8pA/l0Od1d4Wqwe3c0Pqag2pehKErSy4SryP9",           // base64 of random bytes
    "ZGVwbG95OlhrOXBMbTRRejc=",                           // base64 of "user:password"
    "sha256-ypeBEsobvcr6wjGzmiPcTaeG7/gUfE5yuYB3ha/uSL",  // a digest's name, the wrong length
    "8afe332dd9ecce3db75701be87951cb5",                   // no UUID version there
    "7ZZZZZZZZZZZZZZZZZZZZZZZZZ",                         // a ULID's alphabet, no time of ours
    "TheQuickBrownFoxJumpsOverTheLazyDog",
    "reactDomServerRenderToString",
    "Donaudampfschifffahrtsgesellschaft",
    "",
};

TEST(IdentifierShapes, WalletAddresses) {
  for (const char* text : kWallets) {
    EXPECT_TRUE(fenx::is_wallet_address(text)) << text;
    EXPECT_TRUE(fenx::is_public_identifier(text)) << text;
  }
  for (const char* text : kOtherIdentifiers) EXPECT_FALSE(fenx::is_wallet_address(text)) << text;
  for (const char* text : kNotIdentifiers) EXPECT_FALSE(fenx::is_wallet_address(text)) << text;
}

TEST(IdentifierShapes, DigestsContentIdsUuidsAndEncodedText) {
  for (const char* text : kOtherIdentifiers) EXPECT_TRUE(fenx::is_public_identifier(text)) << text;
  for (const char* text : kNotIdentifiers) EXPECT_FALSE(fenx::is_public_identifier(text)) << text;
}

// A long encoded text is judged by its start: the sample may end inside a
// character of a script written in several bytes, and random bytes after
// a written start would not make a secret of it either way.
TEST(IdentifierShapes, LongEncodedTextIsJudgedByItsStart) {
  // Whole groups of three bytes only: no padding needed.
  const auto base64 = [](const std::string& text) {
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string bytes = text.substr(0, text.size() - text.size() % 3);
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
      const uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                             static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 |
                             static_cast<uint8_t>(bytes[i + 2]);
      for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(group >> shift) & 63]);
    }
    return out;
  };
  std::string greek;
  while (greek.size() < 20'000) greek += "Καλημέρα κόσμε, αυτό είναι απλό κείμενο. ";
  std::string ascii_first = "x" + greek;  // moves every character's bytes across the sample's end
  std::string english;
  while (english.size() < 20'000) english += "Notes from the planning call, second draft.\n";
  const std::vector<std::string> written_texts = {greek, ascii_first, english};
  for (const std::string& written : written_texts) {
    const std::string encoded = base64(written);
    EXPECT_TRUE(fenx::is_public_identifier(encoded)) << encoded.substr(0, 40);
  }
  std::string noise;
  for (uint32_t i = 0, x = 12345; i < 20'000; ++i)
    noise.push_back(static_cast<char>((x = x * 1103515245 + 12345) >> 16));
  EXPECT_FALSE(fenx::is_public_identifier(base64(noise)));
}

// Copied alone, an identifier is no secret and a wallet address is of the
// crypto kind; the credentials beside them are still found.
TEST(IdentifierShapes, AreNoWholeTextTokensAndWalletsAreCrypto) {
  for (const char* text : kWallets) {
    EXPECT_TRUE(fenx::detect_secrets(text).empty()) << text;
    const auto kinds = fenx::value_kinds(text);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "crypto"), kinds.end()) << text;
  }
  for (const char* text : kOtherIdentifiers) EXPECT_TRUE(fenx::detect_secrets(text).empty()) << text;
  // A secret key of a scheme that has a row of its own takes that row.
  const std::pair<const char*, const char*> secrets[] = {
      {"SU6J26N5B6EZC5OPENQPMQILCQKCUL3FFHFQSCW4VABVV3Y7EN7ZIUHR", "high_entropy_token"},
      {"nsec1a4hqyvex4n8u9d0rffq8wjdw65vat9z8pxvs9xaewxlkeu8jucd8qany4k", "nostr_secret_key"},
      {"2jWT7qfWXWRwsoZgNABP8eoFBizpCDUE76TCRMPynyyGwFgdQtAXDKKQLjN6wUZUDzeQHRn7Lc1ayBdwL1XR4UdR",
       "high_entropy_token"},
      {"1jGaxWcdRzQcS9hJkUIhCaf2O0d7lnRBUkmjHfIR", "high_entropy_token"},
      {"CwR8pA/l0Od1d4Wqwe3c0Pqag2pehKErSy4SryP9", "high_entropy_token"}};
  for (const auto& [text, name] : secrets) {
    const auto found = fenx::detect_secrets(text);
    ASSERT_EQ(found.size(), 1u) << text;
    EXPECT_EQ(found[0].name, name) << text;
  }
}

}  // namespace
