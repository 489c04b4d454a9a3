#include "stage_a/secrets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using fenx::detect_secrets;
using fenx::SecretMatch;

// Fixtures are assembled from parts so that no complete credential-shaped
// literal sits in the source.
std::string join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const auto& p : parts) out += p;
  return out;
}

const std::string kAlnum36 = "aB3dE5gH7jK9mN1pQ3sT5vW7yZ9bC2dF4gH6";
const std::string kHex32 = "0123456789abcdef0123456789abcdef";
const std::string kJwt = join({"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9", ".",
                               "eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkpvaG4gRG9lIiwiaWF0IjoxNTE2MjM5MDIyfQ",
                               ".", "SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c"});
const std::string kGithub = join({"gh", "p_", kAlnum36});

std::vector<std::string> names_in(const std::vector<SecretMatch>& found) {
  std::vector<std::string> names;
  for (const auto& m : found) names.push_back(m.name);
  return names;
}

bool has(const std::vector<SecretMatch>& found, const std::string& name) {
  auto names = names_in(found);
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(Secrets, EachDetectorRowFindsItsFixtureAndNotItsNearMiss) {
  struct Row {
    std::string name;
    std::string positive;
    std::string negative;
  };
  const std::string pem_body = "MIIEowIBAAKCAQEAx1\nq2w3e4r5t6y7u8\n";
  const Row rows[] = {
      {"aws_access_key", join({"AK", "IA", "IOSFODNN7EXAMPLE"}), join({"AK", "IA", "IOSFODNN7EXAMPL"})},
      {"aws_access_key", join({"A3", "TX", "IOSFODNN7EXAMPLE"}), join({"AK", "IA", "iosfodnn7example"})},
      {"github_token", kGithub, join({"gh", "x_", kAlnum36})},
      {"github_token", join({"github", "_pat_", "11ABCDEFG0123456789_abcdefXYZ"}),
       join({"github", "_pat_", "short_1"})},
      {"gitlab_pat", join({"glp", "at-", "xYz123_abc-DEF456ghi7"}),
       join({"glp", "at-", "xYz123_abc-DEF456gh"})},
      {"slack_token", join({"xo", "xb-", "1234567890-abcdefABCD"}),
       join({"xo", "xz-", "1234567890-abcdefABCD"})},
      {"stripe_key", join({"sk", "_live_", "4eC39HqLyjWDarjtT1zdp7dc"}),
       join({"rk", "_live_", "4eC39HqLyjWDarjtT1zdp7dc"})},
      {"stripe_key", join({"pk", "_test_", "TYooMQauvdEDq54NiTphI7jx"}),
       join({"sk", "_prod_", "TYooMQauvdEDq54NiTphI7jx"})},
      {"google_api_key", join({"AI", "za", "SyA1bC2dE3fG4hI5jK6lM7nO8pQ9rS0tU1v"}),
       join({"AI", "za", "SyA1bC2dE3fG4hI5jK6lM7nO8pQ9rS0tU1"})},
      {"anthropic_key", join({"sk-", "ant-", "api03-AbCdEf0123456789_xyz"}),
       join({"sk-", "ant-", "api03-Ab"})},
      {"openai_key", join({"sk-", "proj-", "Ab12Cd34Ef56Gh78Ij90", "T3Blbk", "FJ", "Kl12Mn34Op56Qr78St90"}),
       join({"sk-", "proj-", "Ab12Cd34Ef56Gh78Ij90", "Kl12Mn34Op56Qr78St90"})},
      {"npm_token", join({"np", "m_", kAlnum36}), join({"np", "m_", kAlnum36.substr(1)})},
      {"sendgrid_key",
       join({"SG", ".", "abcdefghij0123456789AB", ".", "abcdefghij0123456789ABCDEFGHIJ0123456789xyz"}),
       join({"SG", ".", "abcdefghij", ".", "abcdefghij0123456789ABCDEFGHIJ0123456789xyz"})},
      {"twilio_key", join({"S", "K", kHex32}), join({"S", "K", "0123456789ABCDEF0123456789ABCDEF"})},
      {"jwt", kJwt, join({"eyJ", "aaaaaaaaaa", ".", "aaaaaaaaaa", ".", "aaaa"})},
      {"private_key_pem",
       join({"-----BEGIN EC ", "PRIVATE KEY-----\n", pem_body, "-----END EC PRIVATE KEY-----"}),
       join({"-----BEGIN ", "PUBLIC KEY-----\n", pem_body, "-----END PUBLIC KEY-----"})},
  };
  for (const Row& row : rows) {
    const std::string positive = "value: " + row.positive + " ;";
    auto found = detect_secrets(positive);
    ASSERT_TRUE(has(found, row.name)) << row.name << " on " << positive;
    for (const auto& m : found) {
      if (m.name != row.name) continue;
      EXPECT_EQ(positive.substr(m.start, m.end - m.start), row.positive) << row.name;
      EXPECT_FLOAT_EQ(m.confidence, 0.97f);
      EXPECT_EQ(m.kind, row.name == "jwt" || row.name == "private_key_pem" ? "secret_other" : "api_key");
    }
    EXPECT_FALSE(has(detect_secrets("value: " + row.negative + " ;"), row.name))
        << row.name << " on " << row.negative;
  }
}

TEST(Secrets, PemBlockIsCoveredThroughItsEndLineOrToTheEndOfTheText) {
  const std::string block = join(
      {"-----BEGIN RSA ", "PRIVATE KEY-----\nMIIEowIBAAKCAQEA\nq2w3e4r5\n", "-----END RSA PRIVATE KEY-----"});
  const std::string text = "key:\n" + block + "\ntrailing words";
  auto found = detect_secrets(text);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(text.substr(found[0].start, found[0].end - found[0].start), block);

  const std::string cut =
      "key:\n" + join({"-----BEGIN OPENSSH ", "PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEA\nAAAA"});
  found = detect_secrets(cut);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].start, 5u);
  EXPECT_EQ(found[0].end, cut.size());

  const std::string two = block + "\n\n" + block;
  found = detect_secrets(two);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].end, block.size());
  EXPECT_EQ(found[1].start, block.size() + 2);
}

TEST(Secrets, JwtNeedsEntropy) {
  auto found = detect_secrets(kJwt);
  ASSERT_EQ(names_in(found), std::vector<std::string>{"jwt"});
  EXPECT_EQ(found[0].end, kJwt.size());
  // JWT-shaped but mostly one repeated character.
  std::string flat =
      join({"eyJ", std::string(40, 'A'), ".", std::string(40, 'A'), ".", std::string(20, 'A')});
  EXPECT_TRUE(detect_secrets("x " + flat).empty());
}

TEST(Secrets, TokenAfterKeyWordIsReportedByItsOwnRowOnly) {
  const std::string text = "token=" + kGithub;
  auto found = detect_secrets(text);
  ASSERT_EQ(names_in(found), std::vector<std::string>{"github_token"});
  EXPECT_EQ(found[0].start, 6u);
}

TEST(Secrets, Assignments) {
  struct Case {
    std::string text;
    std::string value;  // empty: nothing found
  };
  std::string long_value;
  for (int i = 0; i < 6; ++i) long_value += kAlnum36;  // 216 characters
  const Case cases[] = {
      {"password = hunter2Xk9pLm4Q", "hunter2Xk9pLm4Q"},
      {"PASSWORD: \"s3cr3tP4ssw0rdXY\"", "s3cr3tP4ssw0rdXY"},
      {"Api-Key='AbC123xyZ789qwe'", "AbC123xyZ789qwe"},
      {"client_secret: " + long_value + " end", long_value},  // a long value is covered whole
      {"password = Ab1cd3fgh9", ""},                          // 10 characters
      {"password = abcdefghijklmnop", ""},                    // no digit
      {"password = 1234567890123456", ""},                    // no letter
      {"password = aaaaaaaa1111", ""},                        // low entropy
      {"passwords = hunter2Xk9pLm4Q", ""},                    // not the key word
  };
  for (const Case& c : cases) {
    auto found = detect_secrets(c.text);
    if (c.value.empty()) {
      EXPECT_TRUE(found.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(names_in(found), std::vector<std::string>{"assigned_secret"}) << c.text;
    EXPECT_EQ(c.text.substr(found[0].start, found[0].end - found[0].start), c.value);
    EXPECT_EQ(found[0].kind, "api_key");
    EXPECT_FLOAT_EQ(found[0].confidence, 0.95f);
  }
}

TEST(Secrets, WholeTextToken) {
  const std::string token = "q7Hn2xK9vB4mZ1pW8rT3yL6cF0dJ5sGa2eUo9iXk";
  auto found = detect_secrets("  " + token + " \n");
  ASSERT_EQ(names_in(found), std::vector<std::string>{"high_entropy_token"});
  EXPECT_EQ(found[0].start, 2u);
  EXPECT_EQ(found[0].end, 2u + token.size());
  EXPECT_EQ(found[0].kind, "secret_other");
  EXPECT_FLOAT_EQ(found[0].confidence, 0.9f);

  const char* never_tokens[] = {
      "the key is q7Hn2xK9vB4mZ1pW8rT3yL6cF0dJ5sGa2eUo9iXk today",
      "550e8400-e29b-41d4-a716-446655440000",
      "0x52908400098527886E0F7030069857D2E4169EE7",
      "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq",
      "GB82WEST12345698765432",
      "Q9x-1Z999AA10123456784-k7Pz",
      "abcdefghijklmnopqrstuvwxyz",
  };
  for (const char* text : never_tokens) EXPECT_TRUE(detect_secrets(text).empty()) << text;
}

TEST(Secrets, FindingsAreSortedByByteOffset) {
  const std::string text = "\u00e9 " + kJwt + " and " + kGithub;
  auto found = detect_secrets(text);
  ASSERT_EQ(names_in(found), (std::vector<std::string>{"jwt", "github_token"}));
  EXPECT_EQ(found[0].start, 3u);  // after the two bytes of é and a blank
  EXPECT_EQ(found[1].start, 3u + kJwt.size() + 5);
}

TEST(Secrets, ByteEntropy) {
  EXPECT_EQ(fenx::byte_entropy(""), 0.0);
  EXPECT_EQ(fenx::byte_entropy("aaaa"), 0.0);
  EXPECT_DOUBLE_EQ(fenx::byte_entropy("ab"), 1.0);
  EXPECT_DOUBLE_EQ(fenx::byte_entropy("\u00e9"), 1.0);  // two distinct bytes
}

}  // namespace
