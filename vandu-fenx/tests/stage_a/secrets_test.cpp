#include "stage_a/secrets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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
  for (const auto& m : found) names.emplace_back(m.name);
  return names;
}

bool has(const std::vector<SecretMatch>& found, const std::string& name) {
  auto names = names_in(found);
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A text, the one detector that finds a secret in it, and the secret.
struct OneFinding {
  std::string text;
  std::string name;
  std::string value;
};

void expect_one_finding_each(std::initializer_list<OneFinding> cases) {
  for (const OneFinding& c : cases) {
    auto found = detect_secrets(c.text);
    ASSERT_EQ(names_in(found), std::vector<std::string>{c.name}) << c.text;
    EXPECT_EQ(c.text.substr(found[0].start, found[0].end - found[0].start), c.value) << c.text;
  }
}

void expect_no_finding(std::initializer_list<std::string> texts) {
  for (const std::string& text : texts) {
    EXPECT_EQ(names_in(detect_secrets(text)), std::vector<std::string>{}) << text;
  }
}

TEST(Secrets, EachDetectorRowFindsItsFixtureAndNotItsNearMiss) {
  struct Row {
    std::string name;
    std::string positive;
    std::string negative;
  };
  const std::string pem_body = "MIIEowIBAAKCAQEAx1\nq2w3e4r5t6y7u8\n";
  const Row rows[] = {
      {"aws_access_key", join({"AK", "IA", "Q3R7ZK2M9WX4TB6N"}), join({"AK", "IA", "Q3R7ZK2M9WX4TB6"})},
      {"aws_access_key", join({"A3", "TX", "Q3R7ZK2M9WX4TB6N"}), join({"AK", "IA", "q3r7zk2m9wx4tb6n"})},
      // AWS's documented example key is no credential.
      {"aws_access_key", join({"AK", "IA", "Q3R7ZK2M9WX4TB6N"}), join({"AK", "IA", "IOSFODNN7EXAMPLE"})},
      {"github_token", kGithub, join({"gh", "x_", kAlnum36})},
      {"github_token", join({"github", "_pat_", "11ABCDEFG0123456789_abcdefXYZ"}),
       join({"github", "_pat_", "short_1"})},
      {"gitlab_pat", join({"glp", "at-", "xYz123_abc-DEF456ghi7"}),
       join({"glp", "at-", "xYz123_abc-DEF456gh"})},
      {"slack_token", join({"xo", "xb-", "1234567890-abcdefABCD"}),
       join({"xo", "xz-", "1234567890-abcdefABCD"})},
      {"stripe_key", join({"sk", "_live_", "4eC39HqLyjWDarjtT1zdp7dc"}),
       join({"ak", "_live_", "4eC39HqLyjWDarjtT1zdp7dc"})},
      // Restricted keys grant API access like secret keys.
      {"stripe_key", join({"rk", "_live_", "51H8vQeLkd02Zx7Yp3Wq9Rt"}),
       join({"rk", "_live_", "xxxxxxxxxxxxxxxxxxxxxxxx"})},
      {"stripe_key", join({"rk", "_test_", "51H8vQeLkd02Zx7Yp3Wq9Rt"}), join({"rk", "_test_", "51H8vQeLkd"})},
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
      // A PDF's text may break the opening line between its words.
      {"private_key_pem",
       join({"-----BEGIN\nRSA ", "PRIVATE KEY-----\n", pem_body, "-----END\nRSA PRIVATE KEY-----"}),
       join({"-----BEGIN\n", "PUBLIC KEY-----\n", pem_body, "-----END\nPUBLIC KEY-----"})},
      {"langfuse_key", join({"sk-", "lf-", "42fbdc98-0ee8-d450-2261-f807c65f0b2e"}),
       join({"sk-", "lf-", "42fbdc98-0ee8-d450-2261"})},
      {"sonarqube_token", join({"sq", "u_", "fcf15d196588ec98e14a76db5428e4d1229df069"}),
       join({"sq", "x_", "fcf15d196588ec98e14a76db5428e4d1229df069"})},
      {"launchdarkly_key", join({"sd", "k-", "505e554f-399f-2384-ecac-20b02b3c3c3d"}),
       join({"mo", "b-", "505e554f-399f-2384-ecac-20b02b3c3c3d"})},
      {"tavily_key", join({"tv", "ly-", "Ab3dE5gH7jK9mN1pQ3sT5vW7yZ9bC2dF"}),
       join({"tv", "ly-", "Ab3dE5gH7jK9"})},
      {"openrouter_key", join({"sk-", "or-", "v1-", kHex32, kHex32}), join({"sk-", "or-", "v1-", kHex32})},
      {"neon_key",
       join({"na", "pi_", "k3j9dk2pq8x1m4n7b2v5c8z1l4k7j0h3", "g6f9d2s5a8q1w4e7r0t3y6u9i2o5p8a1"}),
       join({"na", "pi_", "k3j9dk2pq8x1m4n7b2v5c8z1l4k7j0h3"})},
      {"hubspot_token", join({"pat", "-na1-", "505e554f-399f-2384-ecac-20b02b3c3c3d"}),
       join({"pat", "-xx1-", "505e554f-399f-2384-ecac-20b02b3c3c3d"})},
      {"circleci_token",
       join({"CCIP", "RJ_", "vTzLyTcrwCd02bKUnQ5FeH_", "02dded848f1b3faea6cac077f3e679c563144910"}),
       join({"CCIP", "XX_", "vTzLyTcrwCd02bKUnQ5FeH_", "02dded848f1b3faea6cac077f3e679c563144910"})},
      {"firecrawl_key", join({"fc", "-", "9c4e1a7b2d8f3e6a0b5c9d2e7f1a4b8c"}),
       join({"fc", "-", "9c4e1a7b2d8f3e6a0b5c9d2e7f1a4b8"})},
      {"firecrawl_key", join({"fc", "-", "0d3f8a2c7e1b9d4f6a0c5e8b2d7f1a3c"}),
       join({"fc", "-", "00000000000000000000000000000000"})},
      {"resend_key", join({"re", "_", "Kq8vN2xT", "_", "Lm4pZ7wR9cB3yH6jD1fG5sA0"}),
       join({"re", "_", "Kq8vN2xT", "Lm4pZ7wR9cB3yH6jD1fG5sA0"})},
      {"jina_key", join({"jina", "_", "a8f3c1e9b7d24f6a0c5e8b2d7f1a3c9e", "Kq8vN2xTLm4pZ7wR9cB3yH6jD1fG5s"}),
       join({"jina", "_", "a8f3c1e9b7d24f6a0c5e8b2d7f1a"})},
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

TEST(Secrets, DiscordBotTokenIsFoundByItsContextWordInAnyCaseAndLayout) {
  const std::string token =
      join({"M", "Tk4ODc2NTQzMjEwOTg3NjU0", ".", "GaBcDe", ".", "q8Zr3LmW9tYv2XkPoN5sJhUaB7cDeFgHiJk"});
  const std::string found_in[] = {
      "DISCORD_TOKEN: " + token,
      "discord_token = \"" + token + "\"",
      "Discord:\n  token: '" + token + "'\n",
      "env:\n  - name: DISCORD_BOT_TOKEN\n    value: " + token + "\n",
      "Authorization: Bot " + token,
      "BOT_TOKEN: " + token,
  };
  for (const std::string& text : found_in) {
    auto found = detect_secrets(text);
    ASSERT_TRUE(has(found, "discord_bot_token")) << text;
  }
  // Without a word for the service the same shape is a dotted identifier.
  EXPECT_FALSE(has(detect_secrets("build id " + token + " ;"), "discord_bot_token"));
}

TEST(Secrets, PemBlockRunsThroughItsEndLineOrItsBodysLastLine) {
  const std::string header = join({"-----BEGIN RSA ", "PRIVATE KEY-----"});
  const std::string block = header + "\nMIIEowIBAAKCAQEA\nq2w3e4r5\n-----END RSA PRIVATE KEY-----";
  struct Case {
    std::string text;
    std::string covered;  // the finding's text
  };
  const std::string cut = join({"-----BEGIN OPENSSH ", "PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEA\nAAAA"});
  const std::string encrypted = header +
                                "\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,3F17F5316E2BAC89\n\n"
                                "MIIEowIBAAKCAQEA\n-----END RSA PRIVATE KEY-----";
  const std::string escaped = header + "\\nMIIEowIBAAKCAQEA\\nq2w3e4r5\\n-----END RSA PRIVATE KEY-----";
  const std::string indented =
      header + "\n    MIIEowIBAAKCAQEA\n    q2w3e4r5\n    -----END RSA PRIVATE KEY-----";
  const std::string flattened = header + " MIIEowIBAAKCAQEAq2w3e4r5 -----END RSA PRIVATE KEY-----";
  // Armour as word processors, SSH2 and OpenVPN write it, and with a dash
  // that a PDF's text dropped.
  const std::string en_dashes =
      join({"\u2013\u2013-BEGIN RSA ", "PRIVATE KEY-\u2013\u2013\nMIIEowIBAAKCAQEA\n",
            "\u2013\u2013-END RSA PRIVATE KEY-\u2013\u2013"});
  const std::string ssh2 =
      join({"---- BEGIN SSH2 ENCRYPTED ", "PRIVATE KEY ----\nComment: \"rsa-key-2024\"\n",
            "MIIEowIBAAKCAQEA\nq2w3e4r5\n---- END SSH2 ENCRYPTED PRIVATE KEY ----"});
  const std::string openvpn =
      join({"-----BEGIN OpenVPN ", "Static key V1-----\nf013d2748261e1193eb64f04d3d2feba\n",
            "-----END OpenVPN Static key V1-----"});
  const std::string dropped_dash =
      join({"-----BEGIN OpenVPN ", "Static key V1----f013d2748261e1193eb64f04d3d2feba\n",
            "-----END OpenVPN Static key V1----"});
  const Case cases[] = {
      {en_dashes + "\nnext", en_dashes},
      {"<secret>\n" + ssh2 + "\n</secret>", ssh2},
      {"<tls-auth>\n" + openvpn + "\n</tls-auth>", openvpn},
      {dropped_dash + "</tls-auth>", dropped_dash},
      // An END line of another label is no end of this block.
      {header + "\nMIIEowIBAAKCAQEA\n-----END CERTIFICATE-----", header + "\nMIIEowIBAAKCAQEA"},
      {"key:\n" + block + "\ntrailing words", block},
      {"key:\n" + block + "\r\nmore", block},
      // Without an END line the block ends with the body.
      {"key:\n" + cut, cut},
      {header + "\nMIIEowIBAAKCAQEA\nq2w3e4r5\nThat was the key, do not share it.\nBye",
       header + "\nMIIEowIBAAKCAQEA\nq2w3e4r5"},
      // A page that only mentions the opening line keeps the rest of its text.
      {"Files that begin with " + header + " must be kept safe.\nSecond line", header},
      {"The header is\n" + header + "\nand the footer follows it.", header},
      {encrypted, encrypted},
      {"{\"private_key\": \"" + escaped + "\\n\", \"client_email\": \"a@b.iam\"}", escaped},
      {"tls:\n  key: |\n    " + indented + "\n  cert: x", indented},
      {flattened + " end", flattened},
  };
  for (const Case& c : cases) {
    auto found = detect_secrets(c.text);
    ASSERT_EQ(names_in(found), std::vector<std::string>{"private_key_pem"}) << c.text;
    EXPECT_EQ(c.text.substr(found[0].start, found[0].end - found[0].start), c.covered) << c.text;
  }

  const std::string two = block + "\n\n" + block;
  auto found = detect_secrets(two);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].end, block.size());
  EXPECT_EQ(found[1].start, block.size() + 2);
}

// The block is walked line by line, so neither a long body nor a long text
// after an unterminated key defeats it.
TEST(Secrets, PemBlockIsFoundWhateverTheTextsSize) {
  const std::string header = join({"-----BEGIN ", "PRIVATE KEY-----"});
  std::string body;
  for (int i = 0; i < 4000; ++i) body += "MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7VJTUt9Us8cKj\n";
  std::string prose;
  while (prose.size() < 12'000'000)
    prose += "Plain words of a long report follow the key, line after line.\n";
  const std::string text = header + "\n" + body + prose;
  auto found = detect_secrets(text);
  ASSERT_EQ(names_in(found), std::vector<std::string>{"private_key_pem"});
  EXPECT_EQ(found[0].start, 0u);
  EXPECT_EQ(found[0].end, header.size() + 1 + body.size() - 1);  // through the body's last line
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

// A value is dropped when it starts inside any earlier finding, also one
// that starts before a shorter finding it holds (a key block holding an
// access key id), and however many findings come before it.
TEST(Secrets, ValueInsideAnyEarlierFindingIsDropped) {
  const std::string block =
      join({"-----BEGIN RSA ", "PRIVATE KEY-----\nMIIEowIBAAKCAQEA\n", "AKIA", "Q3T7W2L9X4B8N6M5",
            "\ntoken=Ab12Cd34Ef56Gh78Ij\nq2w3e4r5\n-----END RSA PRIVATE KEY-----"});
  const std::string text = block + "\ntoken=Zz98Yy76Xx54Ww32Vv\n";
  auto found = detect_secrets(text);
  ASSERT_EQ(names_in(found),
            (std::vector<std::string>{"private_key_pem", "aws_access_key", "assigned_secret"}));
  EXPECT_EQ(found[0].end, block.size());
  EXPECT_EQ(found[2].start, block.size() + 7);

  std::string many;
  constexpr int kLines = 3000;
  for (int i = 0; i < kLines; ++i) many += "token=" + kGithub + "\nPASS=x86-64\n";
  found = detect_secrets(many);
  ASSERT_EQ(found.size(), 2u * kLines);
  for (int i = 0; i < kLines; ++i) {
    EXPECT_EQ(found[2 * i].name, "github_token");
    EXPECT_EQ(found[2 * i + 1].name, "password_assignment");
  }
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
      {"api_key = Ab1cd3fgh9", ""},                           // 10 characters
      {"password = abcdefghijklmnop", ""},                    // no digit
      {"password = 1234567890123456", ""},                    // no letter
      {"api_key = aaaaaaaa1111", ""},                         // low entropy
      {"passwords = hunter2Xk9pLm4Q", ""},                    // not the key word
  };
  for (const Case& c : cases) {
    auto found = detect_secrets(c.text);
    if (c.value.empty()) {
      EXPECT_TRUE(found.empty()) << c.text;
      continue;
    }
    // A password is no API key: it keeps its own detector and kind.
    const bool password =
        c.text.find("assword") != std::string::npos || c.text.find("ASSWORD") != std::string::npos;
    ASSERT_EQ(names_in(found), std::vector<std::string>{password ? "password_assignment" : "assigned_secret"})
        << c.text;
    EXPECT_EQ(c.text.substr(found[0].start, found[0].end - found[0].start), c.value);
    EXPECT_EQ(found[0].kind, password ? "secret_other" : "api_key");
    EXPECT_FLOAT_EQ(found[0].confidence, 0.95f);
  }
}

// Secrets known by their surroundings: each is found with its own detector
// and the span covers the value alone.
TEST(Secrets, SecretsFoundByTheirSurroundings) {
  const std::string aws_secret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCY9q2LmZ4KtW";
  expect_one_finding_each({
      {"export AWS_SECRET_ACCESS_KEY=" + aws_secret, "assigned_secret", aws_secret},
      {"GITHUB_TOKEN=Zq8mP2xL9vR4tK7wY3n", "assigned_secret", "Zq8mP2xL9vR4tK7wY3n"},
      {"DB_PASSWORD=S3cret!pass", "password_assignment", "S3cret!pass"},
      {"mc alias set backup https://s3.example.net:9000 K7QX2M9PLW4ZR8TB5NVA "
       "Yq3Lk8Zp2Wm7Rt9Vx4Nb6Hc1Jd5Fg0Sa",
       "cli_token", "Yq3Lk8Zp2Wm7Rt9Vx4Nb6Hc1Jd5Fg0Sa"},
      {"$ mc alias set local http://127.0.0.1:9000 'minioadmin7' 'Qw8eRt5yUiOp3AsD'", "cli_token",
       "Qw8eRt5yUiOp3AsD"},
      {"export PGPASSWORD='Pg#2026xyz'", "password_assignment", "Pg#2026xyz"},
      {"{\"password\": \"@dm1n!2026\"}", "password_assignment", "@dm1n!2026"},
      {"password: #Hash99word", "password_assignment", "#Hash99word"},
      {"password = $ecretPa55", "password_assignment", "$ecretPa55"},
      {"pass=!bang1234", "password_assignment", "!bang1234"},
      {"MYSQL_PWD=&amp9Tree", "password_assignment", "&amp9Tree"},
      {"'password' => 'Php!Secret7'", "password_assignment", "Php!Secret7"},
      {"password = \"correct horse 42\"", "password_assignment", "correct horse 42"},
      {"secret_key = 'K9#mZ2$qL7@xW4!pR8&v'", "assigned_secret", "K9#mZ2$qL7@xW4!pR8&v"},
      {"GET /api?token=Zq8mP2xL9vR4tK7w&user=bob", "assigned_secret", "Zq8mP2xL9vR4tK7w"},
      {"Authorization: Bearer 8f3kQ2mZ9xLp4TbV7wYc1Rn", "bearer_token", "8f3kQ2mZ9xLp4TbV7wYc1Rn"},
      {"curl -H 'authorization: bearer ya29.a0AfH6SMB3x9-Lq_2' x", "bearer_token", "ya29.a0AfH6SMB3x9-Lq_2"},
      {"Authorization: Basic " + std::string("YWRtaW46UzNjcmV0IQ=="), "basic_auth", "YWRtaW46UzNjcmV0IQ=="},
      {"postgres://app:s3cr3t@10.0.0.5:5432/prod", "url_password", "s3cr3t"},
      {"see https://user:Pa55-word@host/ now", "url_password", "Pa55-word"},
      {"redis://:R3d1s!pw@cache:6379/0", "url_password", "R3d1s!pw"},
      {"mongodb+srv://svc:p@ss@word9@cluster0.mongodb.net/db", "url_password", "p@ss@word9"},
      {"mysql -u root -pS3cret! prod", "cli_password", "S3cret!"},
      {"mysqldump -h db -uroot -p'My$ql2026' app > dump.sql", "cli_password", "My$ql2026"},
      {"psql --password=Zx9!wq2Lm host", "cli_password", "Zx9!wq2Lm"},
      {"tool --password Zx9!wq2Lm --verbose", "cli_password", "Zx9!wq2Lm"},
      {"Server=db;Database=app;User Id=sa;Password=Sql$erver1;", "password_assignment", "Sql$erver1"},
      {"\u00fcber: Passwort egal, password=Gr\u00fc\u00df3!x und mehr", "password_assignment",
       "Gr\u00fc\u00df3!x"},
      {"CREATE USER 'app'@'%' IDENTIFIED BY 'Harb0r!Pepper';", "sql_password", "Harb0r!Pepper"},
      {"ALTER USER scott IDENTIFIED BY DeltaCedar390xpVh;", "sql_password", "DeltaCedar390xpVh"},
      {"ALTER ROLE app WITH PASSWORD 'Harb0r!Pepper';", "sql_password", "Harb0r!Pepper"},
      {"CREATE ROLE reporting LOGIN PASSWORD 'BlueFalcon634iaG';", "sql_password", "BlueFalcon634iaG"},
      {"sqlplus scott/T1ger!pw@//db.internal:1521/ORCL", "oracle_login", "T1ger!pw"},
      {"jdbc:oracle:thin:scott/T1ger!pw@db.internal:1521/ORCL", "oracle_login", "T1ger!pw"},
      {"account default\nuser anna\npassword Ind1goTiger522", "config_password_line", "Ind1goTiger522"},
      {"poll imap protocol IMAP user \"anna\" password \"Ember!Velvet419\"", "config_password_line",
       "Ember!Velvet419"},
      {"echo 'deploy:Ocean!Velvet17' | chpasswd", "cli_password", "Ocean!Velvet17"},
      {"rabbitmqctl add_user app BlueStone609QnDc", "cli_password", "BlueStone609QnDc"},
      {"xfreerdp /v:10.0.0.9 /u:admin /p:EmberMeadow287yt0", "cli_password", "EmberMeadow287yt0"},
      {"http GET api/me \"Authorization:Token fcf2f1af1a491cb14b830d325c2d2473aa2ce3b6\"",
       "authorization_token", "fcf2f1af1a491cb14b830d325c2d2473aa2ce3b6"},
      {"variable \"db_password\" {\n  type = string\n  default = \"Mx9!kq2LzPw\"\n}",
       "terraform_secret_default", "Mx9!kq2LzPw"},
      {"{\"auths\": {\"registry\": {\"auth\": \"Y2k6UzNjcmV0IXB3\"}}}", "assigned_secret",
       "Y2k6UzNjcmV0IXB3"},
      {"[wifi-security]\nkey-mgmt=wpa-psk\npsk=MaplePepper500xGPa", "wifi_psk", "MaplePepper500xGPa"},
      {"wifi password FalconCloud315QdHV", "password_in_prose", "FalconCloud315QdHV"},
      {"\u043f\u0430\u0440\u043e\u043b\u044c \u043e\u0442 wifi Zk4mQ9xLp2", "password_in_prose",
       "Zk4mQ9xLp2"},
      {"\u05d4\u05e1\u05d9\u05e1\u05de\u05d4 \u05d4\u05d9\u05d0 KoalaTundra51*", "password_in_prose",
       "KoalaTundra51*"},
      {"The new password will be UmberTiger646xTOH from Monday", "password_in_prose", "UmberTiger646xTOH"},
      // A service's key in an environment variable named after it.
      {"SENDGRID_KEY=HmfMfM9ptdOk20Vi2Jc3Z2ouB4wn6XL4eWfCf0sQ", "secret_assignment",
       "HmfMfM9ptdOk20Vi2Jc3Z2ouB4wn6XL4eWfCf0sQ"},
      {"heroku config:set PUSHER_APP_KEY='9f2c4e1a7b3d5f8e0a6c' -a shop", "secret_assignment",
       "9f2c4e1a7b3d5f8e0a6c"},
  });
}

TEST(Secrets, PlaceholdersLookUpsAndDocumentedExamplesAreNoSecrets) {
  expect_no_finding({
      "export AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
      "export AWS_ACCESS_KEY_ID=" + join({"AK", "IA", "IOSFODNN7EXAMPLE"}),
      "DB_PASSWORD=${DB_PASSWORD}",
      "export PGPASSWORD=$PGPASSWORD",
      "password: {{ vault_db_password }}",
      "password = os.environ.get(\"DB_PASSWORD\")",
      "password = getpass.getpass()",
      "password=request.form['password']",
      "self.password = config.db.password",
      "password: ********",
      "password: <your-password>",
      "\"password\": \"your_password_here\"",
      "password=changeme123",
      "password: required",
      "Forgot password? Reset it here.",
      "PWD=/home/bob/projects",
      "Authorization: Bearer $ACCESS_TOKEN",
      "Authorization: Bearer <token>",
      "Authorization: Bearer ${API_TOKEN}",
      "Authorization: Bearer YOUR_ACCESS_TOKEN",
      "Basic authentication is configured",
      "Authorization: Basic <base64>",
      "postgres://app:${DB_PASS}@db:5432/prod",
      "https://example.com:8443/path@x",
      "git@github.com:org/repo.git",
      "mysql -u root -p prod",
      "mysql -u root -p",
      "mysql -h db -P3306 -u app",
      "token=" + join({"sk", "_test_", "xxxxxxxxxxxxxxxxxxxxxxxx"}),
      "password: string;",
      "def login(user, password=None):",
      "Environment=\"DB_PASSWORD=%d/db-password\"",
      "CREATE USER app IDENTIFIED BY :password;",
      "Use a password manager like KeePassXC",
      "the wifi password is on the fridge",
      "password reset tokens expire after 24 hours",
      "psk=$WIFI_PSK",
      // A key word or the user name in a password's place, YAML tags and
      // Symfony's look-ups name where the secret is.
      "see https://user:password@host/ now",
      "postgresql://user:password@localhost:5432/mydb",
      "amqp://guest:guest@localhost:5672/",
      "password: !vault |",
      "wifi_password: !secret wifi_password",
      "password: '%env(DATABASE_PASSWORD)%'",
      // Lines of their own, not one wrapped token.
      "AZURE_CLIENT_ID=4f2da2ec-987f-4eb9-9309-d4e9e2fcbf1c\nAZURE_TENANT_ID=845667d9-ab7e-479d-9572-"
      "61ec864ab709",
      // Keys whose names say they are public or a fingerprint, and names of
      // keys that are no secret.
      "RECAPTCHA_SITE_KEY=6LcQ8k2pAAAAAJ3xZ9vR4tK7wY3nM2bV5cX8dF1g",
      "VAPID_PUBLIC_KEY=BNcRdreALRFXTkOOUHK1EtK2wtaz5Ry4YfYCA_0QTpQtUbVlUls0VJXg7A8u",
      "GPG_KEY=A035C8C19219BA821ECEA86B64E628F8D684696D",
      "CACHE_KEY=user_profile_v2",
      // A mapping opened on the next line, not a value.
      "password:\n  valueFrom:\n    secretKeyRef:\n      name: db\n      key: password",
  });
}

// The commands, calls, file lines and sentences that hold a credential
// without naming it by an assignment, each with the value found; and what
// those rows must leave alone: options, variables, look-ups, words.
TEST(Secrets, CommandsCallsFileLinesAndSentences) {
  expect_one_finding_each({
      {"net use Z: \\\\fs01\\public /user:CORP\\svc Rocket#73289falcon", "cli_password",
       "Rocket#73289falcon"},
      {"NET USE \\\\fs01\\ipc$ Rocket#73289falcon /user:svc", "cli_password", "Rocket#73289falcon"},
      {"az login --service-principal -u app -p 8HMSLx^V3_m_Pz@ --tenant t", "cli_password",
       "8HMSLx^V3_m_Pz@"},
      {"net\t use \\\\fs01\\public /user:svc Rocket#73289falcon", "cli_password", "Rocket#73289falcon"},
      {"oc login https://api.ocp:6443 -u dev -p Vx9#mQ2kLp7w", "cli_password", "Vx9#mQ2kLp7w"},
      {"helm registry login reg.io --username ci --password=Tk4$wZ8nRq2v", "cli_password", "Tk4$wZ8nRq2v"},
      {"lftp -u uploader,Orbit#96778ocean sftp://files", "cli_password", "Orbit#96778ocean"},
      {"ssh-keygen -t ed25519 -N '0TNwOVkjmoQT%' -f k", "cli_password", "0TNwOVkjmoQT%"},
      {"PsExec.exe \\\\h -u admin -p Secr3t#99x cmd", "cli_password", "Secr3t#99x"},
      {"pg_dump --db-pass Sup3r#Secret99 shop", "cli_password", "Sup3r#Secret99"},
      {"deploy --password -XrZQLMDZ6OjQ@f3", "cli_password", "-XrZQLMDZ6OjQ@f3"},
      {"binddn cn=proxy,dc=corp\nbindpw RavenQuartz71!", "config_password_line", "RavenQuartz71!"},
      {"requirepass Fz8#kLm2Qw9x", "config_password_line", "Fz8#kLm2Qw9x"},
      {"var c = new NetworkCredential(\"svc\", \"Silver#66140winter\");", "code_password",
       "Silver#66140winter"},
      {"DriverManager.getConnection(url, \"app\", \"a0pp3ugrV2Od1UVT9C\");", "code_password",
       "a0pp3ugrV2Od1UVT9C"},
      {"requests.get(u, auth=('bob', 'Qw8eRt5y!Ui'))", "code_password", "Qw8eRt5y!Ui"},
      {"t = os.environ.get(\"SNYK_TOKEN\", \"72789acc-c179-4878-9901-5edb9060e793\")", "env_default_secret",
       "72789acc-c179-4878-9901-5edb9060e793"},
      {"psql -U app -W ${DB_PASSWORD:-Hq7kLm2pX9}", "env_default_secret", "Hq7kLm2pX9"},
      // Its sign after other "${…}" of a script, or a hyphen in its name.
      {"cd ${HOME}/${app} && psql -W ${APP_DB_PASSWORD:-Hq7kLm2pX9}", "env_default_secret", "Hq7kLm2pX9"},
      {"echo ${HOME} ${STRIPE_API-KEY-Tk4wZ8nRq2vL}", "env_default_secret", "Tk4wZ8nRq2vL"},
      {"sql.Open(\"mysql\", \"app:Qw8eRt5yUi@tcp(db:3306)/shop\")", "dsn_password", "Qw8eRt5yUi"},
      {"Cookie: csrftoken=abc; sessionid=2hfm58lxodfnnci3dny4ebvyhu5h9c7s", "session_cookie",
       "2hfm58lxodfnnci3dny4ebvyhu5h9c7s"},
      {"otpauth://totp/Corp:jdoe?secret=YGJATIOAPMFDP5QJ22JSPYC5QLOJZ4UX&issuer=Corp", "otp_seed",
       "YGJATIOAPMFDP5QJ22JSPYC5QLOJZ4UX"},
      {"use LemonSunny23# as the password for now", "password_in_prose", "LemonSunny23#"},
      {"login: admin / RavenBlue70#", "password_in_prose", "RavenBlue70#"},
      {"account: deploy/Walrus#5521kite", "password_in_prose", "Walrus#5521kite"},
      {"username / password: root / Tundra-Owl.8841", "password_in_prose", "Tundra-Owl.8841"},
      {"BlueOcean42!Xy is the wifi password", "password_in_prose", "BlueOcean42!Xy"},
      {"\u201cTundra-Walrus.8841\u201d was my old passcode", "password_in_prose", "Tundra-Walrus.8841"},
      {"creds are admin:FX2fM3aSql17pGh64z", "password_in_prose", "FX2fM3aSql17pGh64z"},
      {"le mdp c'est Orbit@66681pepper", "password_in_prose", "Orbit@66681pepper"},
      {"Zugangsdaten: Passwort \u201equartz-nimbus.2705\u201c", "password_in_prose", "quartz-nimbus.2705"},
      {"\u0e23\u0e2b\u0e31\u0e2a\u0e1c\u0e48\u0e32\u0e19\u0e04\u0e37\u0e2d L1#tsj=R@G0OF4Cp-",
       "password_in_prose", "L1#tsj=R@G0OF4Cp-"},
      {"\u09aa\u09be\u09b8\u0993\u09af\u09bc\u09be\u09b0\u09cd\u09a1: FalconTiger68$", "password_in_prose",
       "FalconTiger68$"},
      // A PDF's right-to-left line in visual order: the value, then the
      // mirrored copula and key word.
      {"\u202b\u202a H*b6wQM2n7CGR2\u202c\u064a\u0647 \u0631\u0633\u0644\u0627 "
       "\u0629\u0645\u0644\u0643\u202c",
       "password_in_prose", "H*b6wQM2n7CGR2"},
      {"token is 0kfSp0lFOt6wPz4nAYOkOAhLlEzue50S", "key_in_prose", "0kfSp0lFOt6wPz4nAYOkOAhLlEzue50S"},
      {"the secret for the webhook: N5Jofth4CZAt8bSqHdlMVYf4yra5wqiP", "key_in_prose",
       "N5Jofth4CZAt8bSqHdlMVYf4yra5wqiP"},
      {"<add key=\"ALGOLIA_ADMIN_KEY\" value=\"001e66379802d3c13b7f9a25e5193ab7\" />", "xml_secret",
       "001e66379802d3c13b7f9a25e5193ab7"},
      {"azureDevopsPat := \"3hnzgevtqzvcchpdbg4fc3k3e4oghmqorvajm5yzwqh6krq4dkix\"", "secret_assignment",
       "3hnzgevtqzvcchpdbg4fc3k3e4oghmqorvajm5yzwqh6krq4dkix"},
      {"smbclient //fs01/share -U 'CORP\\\\svc%Orbit#96778ocean'", "cli_password", "Orbit#96778ocean"},
      {"net rpc user -S dc01 -U admin%Tundra-Owl.8841", "cli_password", "Tundra-Owl.8841"},
      {"Granite?juniper9668 is the new pw for the router", "password_in_prose", "Granite?juniper9668"},
      {"Zugang f\u00fcr den Server: root / Velvet%pixel7434", "password_in_prose", "Velvet%pixel7434"},
      {"acceso al panel: admin / Tundra-Owl.8841", "password_in_prose", "Tundra-Owl.8841"},
      {"\u0434\u043e\u0441\u0442\u0443\u043f: admin / Tundra-Owl.8841", "password_in_prose",
       "Tundra-Owl.8841"},
  });
  expect_no_finding({
      "net use Z: \\\\fs01\\public /user:CORP\\svc *",
      "docker login -u ci --password-stdin registry",
      "wget --ftp-password=$FTP_PASS https://h/f",
      "ssh-keygen -t ed25519 -N '' -f k",
      "var c = new NetworkCredential(user, password);",
      "t = os.getenv(\"API_TOKEN\", \"\")",
      "psql ${DB_PASSWORD:-changeme}",
      "Set-Cookie: _ga=GA1.2.123456789.1700000000",
      "Last login: Tue Mar  4 10:11:12 2025 from 10.0.0.5",
      "Use your email address as the password hint.",
      "The token is valid for 3600 seconds.",
      "The secret to good bread is time.",
      "root:x:0:0:root:/root:/bin/bash",
      "requirepass foobared",
      "smbclient -L //fs01 -U guest%",
      "Zugang f\u00fcr alle: Montag / Freitag",
  });
}

// Credentials of published shapes added to the provider table: the value
// is masked whole, also where its format has grown past the first shape.
TEST(Secrets, ProviderShapesAndTheirLongerForms) {
  struct Case {
    std::string text;
    std::string name;
    std::string value;
  };
  const Case cases[] = {
      {"t=" + join({"gl", "pat-", "e9VLlELXZKods3xXy0FHqJpA-NL", ".01.", "d3e6x93di"}), "gitlab_pat",
       join({"gl", "pat-", "e9VLlELXZKods3xXy0FHqJpA-NL", ".01.", "d3e6x93di"})},
      {"x " + join({"dp.", "st.", "prd.", "0XpCH81I9P8CbzvLYBARNsXcgcFPsbIrAKD457wi"}), "doppler_token",
       join({"dp.", "st.", "prd.", "0XpCH81I9P8CbzvLYBARNsXcgcFPsbIrAKD457wi"})},
      {"k " + join({"NR", "II-", "eqPYqbGHE8_xz_va2OtpFn659Rtj-N2H"}), "newrelic_key",
       join({"NR", "II-", "eqPYqbGHE8_xz_va2OtpFn659Rtj-N2H"})},
      {"pat " + join({"1/", "2662689872020997", ":", kHex32}), "asana_token",
       join({"1/", "2662689872020997", ":", kHex32})},
      {"admin:" + join({"$ap", "r1$", "q6RSolJc$", "3vsLDsTb8X1Oab3tPN7Sx4"}), "password_hash",
       join({"$ap", "r1$", "q6RSolJc$", "3vsLDsTb8X1Oab3tPN7Sx4"})},
      {"NOSTR_NSEC=" + join({"nsec1", "g0j35gtt7hckczv4g67gktks5s3nfxnwdtw3fz3lh6nx42fqnptg4u7fad"}),
       "nostr_secret_key", join({"nsec1", "g0j35gtt7hckczv4g67gktks5s3nfxnwdtw3fz3lh6nx42fqnptg4u7fad"})},
      {"key: " + join({"duffel_", "live_", "96jVyRPbBpzLMJwNNTqy4LtpcVeE9TZKMIs58NYs-zr"}), "duffel_token",
       join({"duffel_", "live_", "96jVyRPbBpzLMJwNNTqy4LtpcVeE9TZKMIs58NYs-zr"})},
      {"curl https://api.telegram.org/bot" +
           join({"1949333175", ":AA", "fD6xlPprUR8yzejgLQ712Riq2XB2WnJju"}) + "/getMe",
       "telegram_bot_token", join({"1949333175", ":AA", "fD6xlPprUR8yzejgLQ712Riq2XB2WnJju"})},
  };
  for (const Case& c : cases) {
    auto found = detect_secrets(c.text);
    ASSERT_FALSE(found.empty()) << c.text;
    EXPECT_EQ(found[0].name, c.name) << c.text;
    EXPECT_EQ(c.text.substr(found[0].start, found[0].end - found[0].start), c.value) << c.text;
  }
}

// Tokens cut by a line break wherever the text's lines end: a narrow
// column, a wrap at a PDF page's edge right after a line the widths say
// wraps, a PEM END line cut inside its label.
TEST(Secrets, TokensCutByLineBreaksAreMaskedWhole) {
  const std::string slack =
      join({"xo", "xb-", "9891490", "\n", "05555-3595207232815-Vji5cPuxkme9AiVqJre9qD9o"});
  const std::string text = "Your new token: " + slack + "\nKeep it safe.";
  auto found = detect_secrets(text);
  ASSERT_EQ(found.size(), 1u) << text;
  EXPECT_EQ(text.substr(found[0].start, found[0].end - found[0].start), slack);

  const std::string body(64, 'Q');
  std::string pem = join({"-----BEGIN ", "PRIVATE KEY-----\n"});
  for (int i = 0; i < 3; ++i) pem += "MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7VJTUt9Us8cKj\n";
  const std::string cut = pem + "Zm9vYmFy-----END PRIVA\nTE KEY-----\nmore text";
  found = detect_secrets(cut);
  ASSERT_EQ(names_in(found), std::vector<std::string>{"private_key_pem"});
  EXPECT_EQ(found[0].end, cut.find("\nmore"));

  // Assignments hard-wrapped at 80 columns, the breaks inside their names
  // and values: each is one finding, whole, however the break cuts it, and
  // none lies inside another.
  std::string flowing;
  for (int i = 0; i < 40; ++i) flowing += "pwd=Ab12cd34 ";
  std::string wrapped;
  for (size_t i = 0; i < flowing.size(); i += 80) wrapped += flowing.substr(i, 80) + "\n";
  found = detect_secrets(wrapped);
  ASSERT_EQ(found.size(), 40u);
  for (size_t i = 0; i < found.size(); ++i) {
    std::string value = wrapped.substr(found[i].start, found[i].end - found[i].start);
    std::erase(value, '\n');
    EXPECT_EQ(value, "Ab12cd34") << i;
    if (i > 0) EXPECT_LE(found[i - 1].end, found[i].start) << i;
  }

  // Log entries of one width, each led by its date: the id that ends one
  // line and the stamp that starts the next are no token cut in two.
  std::string log;
  const char* ids[] = {"1ac7wQ9xZ", "EKnsgM4pR", "29gL5o7Tq", "DHJ67R2kw"};
  for (int i = 0; i < 8; ++i)
    log += "2024-03-1" + std::to_string(i) + "T18:31:59Z DEBUG worker-47 took 56ms path=/api/v1/" +
           ids[i % 4] + "\n";
  for (const SecretMatch& m : detect_secrets(log))
    EXPECT_EQ(log.substr(m.start, m.end - m.start).find('\n'), std::string::npos) << m.name;
  const std::string stamped = "2024-03-19 10:00:01 " + std::string(48, 'x') + " deploy key Zq7Hn2xK9vB4\n";
  for (const SecretMatch& m : detect_secrets(stamped + "2024-03-19 10:00:02 done"))
    EXPECT_LE(m.end, stamped.size()) << m.name;
  // Lines that each start with their own name are not one token.
  const std::string names = "API_TIMEOUT=30s\nAZURE_REGION=westeurope2\nSESSION_TTL=8h30mAbc9\n";
  for (const SecretMatch& m : detect_secrets(names))
    EXPECT_EQ(names.substr(m.start, m.end - m.start).find('\n'), std::string::npos) << m.name;
}

// Keys one to a line as wide as the text's widest lines read as one run cut
// by wraps: every finding that ends at its line's end goes on to where the
// run ends, whichever line it starts on, and no further than the run's
// characters go on the line after the last cut.
TEST(Secrets, FindingsOnCutLinesGoOnToTheEndOfTheRun) {
  const std::string bodies[] = {
      "aB3dE5gH7jK9mN1pQ3sT5vW7yZ9bC2dF4gH6", "Zq8mP2xL9vR4tK7wY3nB6cD1fG5hJ8kL0mN2",
      "Qw7rT9xLm2Kp4Vb8Nc3Xz6Hs1Df5Gj0Lk9Pq", "Mn4Bv7Cx2Zl9Kj6Hg3Fd8Sa1Qw5Er0Ty7Ui4"};
  for (const std::string& last_line :
       {std::string("and that was all"), std::string("Hy7Ki9Lo3Pa8Sd2Fg6 and more")}) {
    std::string text;
    std::vector<size_t> starts;
    for (const std::string& body : bodies) {
      starts.push_back(text.size());
      text += join({"gh", "p_", body, "\n"});
    }
    const size_t last = text.size();
    text += last_line + "\n";
    const size_t run_end = last_line.starts_with("and") ? last - 1 : last + last_line.find(' ');
    auto found = detect_secrets(text);
    ASSERT_EQ(found.size(), starts.size()) << last_line;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].name, "github_token") << i;
      EXPECT_EQ(found[i].start, starts[i]) << i;
      EXPECT_EQ(found[i].end, run_end) << last_line << " " << i;
    }
  }
}

// The values of table cells whose header names a password, a secret or a
// token, or whose row's first cell names them; whatever the table's
// separator, quoting or layout.
TEST(Secrets, TableCellsNamedByTheirHeaderOrTheirRow) {
  struct Case {
    std::string text;
    std::vector<std::string> values;  // the findings' texts, in order
  };
  const std::string jwt_head = join({"eyJhbGciOiJIUzI1NiJ9", ".8yMRd5CPP0kiouW9uMhi"});
  const std::string jwt_tail =
      join({"xmOo3Gd08dMtRdFTY6kdPX0BgWmr0VowBqdmHtRV", ".VlvvmM_j0COM0UGfGIC5wN94qJqJxDu"});
  const Case cases[] = {
      // A browser's password export, Firefox's with quotes.
      {"name,url,username,password\nGitHub,https://github.com/login,octo,tKQvP8$ugt3VCE\n"
       "Bank,https://bank.example,jdoe,Velvet@river3121",
       {"tKQvP8$ugt3VCE", "Velvet@river3121"}},
      {"\"url\",\"username\",\"password\",\"httpRealm\"\n\"https://"
       "a.example\",\"ann\",\"Qu,ote\"\"d9!x\",\"\"",
       {"Qu,ote\"\"d9!x"}},
      // Markdown, tab-separated and semicolon-separated tables.
      {"| Service | User | Password |\n|---|---|---|\n| staging db | app | fvhq!T3S9!ag65 |\n"
       "| grafana | admin | %mAZzU6p^~iLgXq?LsEE |",
       {"fvhq!T3S9!ag65", "%mAZzU6p^~iLgXq?LsEE"}},
      {"host\tuser\tKennwort\ndb01\troot\tHarbor*zephyr2399", {"Harbor*zephyr2399"}},
      {"Dienst;Benutzer;Passwort\nMail;anna;Ember!Velvet419", {"Ember!Velvet419"}},
      {"service,api key\nmaps," + join({"q7Hn2xK9vB4m", "Z1pW8rT3yL6cF0dJ"}),
       {join({"q7Hn2xK9vB4m", "Z1pW8rT3yL6cF0dJ"})}},
      // A row's first cell names the value beside it, which goes on in the
      // rows below that leave the first cell empty.
      {"| token | " + jwt_head + " |\n|       | " + jwt_tail + " |",
       {jwt_head + " |\n|       | " + jwt_tail}},
      // ...also where a PDF's text broke those rows apart.
      {"| token | " + jwt_head + " |\n|\n| " + jwt_tail.substr(0, 50) + "\n" + jwt_tail.substr(50) + " |",
       {jwt_head + " |\n|\n| " + jwt_tail.substr(0, 50) + "\n" + jwt_tail.substr(50)}},
      {"| Password | Lumen#Quartz77 |\n| Login | anna |", {"Lumen#Quartz77"}},
      // Cells that hold no password: masks, words, counts; columns that
      // are not named so; a header without rows.
      {"name,password\nann,********\nbob,<hidden>\ncy,password", {}},
      {"| Test | Pass | Fail |\n|---|---|---|\n| login | 12 | 0 |", {}},
      {"token,lemma,pos\nrunning,run,VERB\nwent,go,VERB", {}},
      {"user,password\n", {}},
      {"Passwords must be at least 12 characters, contain a digit, and not repeat.", {}},
      // A separator left at each line's end opens no second column: code
      // or prose saved with trailing tabs or commas is no table.
      {"class ZipAppError(ValueError):\t\n    pass\t\n@contextlib.contextmanager\t\n"
       "def _maybe_open(archive, mode):\t\n",
       {}},
      {"| token |\n| ghp_not_a_table_row_x9 |", {}},
      {"secret;\nif (x) { return y; };\nfoo(bar, baz);", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> values;
    for (const SecretMatch& m : detect_secrets(c.text))
      values.push_back(c.text.substr(m.start, m.end - m.start));
    EXPECT_EQ(values, c.values) << c.text;
  }
}

// Soft hyphens, zero-width spaces, word joiners and byte-order marks render
// as nothing and cut a token for every detector: the token is found past
// them, and its span, in the text as given, holds them.
TEST(Secrets, InvisibleCharactersInsideATokenAreReadPast) {
  for (std::string_view mark : {"\u00ad", "\u200b", "\u2060", "\ufeff"}) {
    const std::string token = join({"ghp_", kAlnum36.substr(0, 14), std::string(mark), kAlnum36.substr(14)});
    const std::string text = "GH_TOKEN=" + token + "\nnext line";
    auto found = detect_secrets(text);
    ASSERT_EQ(names_in(found), std::vector<std::string>{"github_token"}) << text;
    EXPECT_EQ(text.substr(found[0].start, found[0].end - found[0].start), token);
  }
  // Marks before and after a finding stay outside its span.
  const std::string around = "key: \u200b" + kGithub + "\u200b.";
  auto found = detect_secrets(around);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(around.substr(found[0].start, found[0].end - found[0].start), kGithub);
  // A byte-order mark that begins the text cuts nothing.
  found = detect_secrets("\ufeff" + kGithub);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].start, 3u);
  EXPECT_TRUE(detect_secrets("pass\u00adword policy: twelve characters").empty());
}

// Tokens that extraction cut with a blank or a page footer between the
// pieces are masked whole; a word or a sentence after a token is not taken
// for its rest.
TEST(Secrets, TokensCutByABlankOrAPageFooterAreMaskedWhole) {
  const std::string stripe = join({"sk_live_", "2cTfvK7toBaODkLqTYJpB9jP"});
  const std::string blank_cut = stripe + " kqqNoEs728WN9uBa";
  auto found = detect_secrets("STRIPE_SECRET_KEY=" + blank_cut + "\nKeep it safe.");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].end - found[0].start, blank_cut.size());
  for (const std::string& after : {std::string(" Thanks"), std::string(" kqqNoEs728 more words"),
                                   std::string(" 2024"), std::string(" rotated")}) {
    const std::string text = "key " + stripe + after;
    found = detect_secrets(text);
    ASSERT_EQ(found.size(), 1u) << text;
    EXPECT_EQ(found[0].end, 4 + stripe.size()) << text;
  }

  const std::string head = join({"glpat-", "Wgdg2PQyE6"});
  for (const std::string& footer : {std::string("Page 1 of 2"), std::string("Seite 3 von 12"),
                                    std::string("P\u00e1gina 2 de 5"), std::string("  Page 7  ")}) {
    const std::string text = "Deploy token:\n" + head + "\n\n" + footer + "\n\nC2UaAUZVmD\nnext page";
    found = detect_secrets(text);
    ASSERT_EQ(names_in(found), std::vector<std::string>{"gitlab_pat"}) << text;
    EXPECT_EQ(text.substr(found[0].start, found[0].end - found[0].start),
              head + "\n\n" + footer + "\n\nC2UaAUZVmD");
  }
  // The text going on after a footer is no token's rest.
  EXPECT_TRUE(detect_secrets("the last word\n\nPage 1 of 2\n\nContinued22 here").empty());
}

// A sealed secret's values are ciphertext made to be published: under
// "encryptedData", indented or with the indentation a PDF took away; a
// Secret's own data and values beside a closed "encryptedData" block are
// secrets.
TEST(Secrets, SealedSecretsHoldNoSecrets) {
  const std::string cipher =
      join({"Ags8IyOHiRlsZ49FcVe8UP9UHvYlolSDgaL", "//ZjYNmD+B6WuJK7cHr4MkrttsI4pxwACnc"});
  expect_no_finding({
      "spec:\n  encryptedData:\n    password: " + cipher + "\n    token: " + cipher,
      "spec:\nencryptedData:\npassword: " + cipher + "\nusername: " + cipher,
  });
  const std::string password = "Lumen#Quartz77x";
  for (const std::string& text : {"stringData:\n  password: " + password,
                                  "spec:\n  encryptedData:\n    a: " + cipher + "\n  password: " + password,
                                  "encryptedData:\n  a: b\npassword: " + password}) {
    auto found = detect_secrets(text);
    ASSERT_EQ(found.size(), 1u) << text;
    EXPECT_EQ(text.substr(found[0].start, found[0].end - found[0].start), password) << text;
  }
}

TEST(Secrets, SeedPhrasesAndValuesThatHoldASign) {
  const std::string words =
      "fiction carbon bronze arctic crystal aerobic fabric almond glacier harvest garlic falcon";
  expect_one_finding_each({
      {"recovery phrase: " + words, "seed_phrase", words},
      // Wrapped at a blank, or inside a word at the page's edge.
      {"seed phrase: fiction carbon bronze arctic\ncrystal aerobic fabric almond glacier harvest garlic "
       "falcon",
       "seed_phrase",
       "fiction carbon bronze arctic\ncrystal aerobic fabric almond glacier harvest garlic falcon"},
      {"mnemonic: fiction carbon bronze arctic crystal aerobic fabric almond glacier harves\nt garlic falcon",
       "seed_phrase",
       "fiction carbon bronze arctic crystal aerobic fabric almond glacier harves\nt garlic falcon"},
      // A password after a copula may hold "=".
      {"geslo je xszx=TI9X%jxfh", "password_in_prose", "xszx=TI9X%jxfh"},
  });
  expect_no_finding({
      "recovery phrase: fiction carbon bronze arctic crystal aerobic fabric almond glacier harvest garlic",
      // The sign is left without a value: the next pair is not it.
      "user=app password= host=db port=5432",
      "password:\n\n  valueFrom:\n    secretKeyRef: {name: db}",
  });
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
      // Names of things: an object's id, a path, a package file, a build.
      "evt_1NqXzL2eZvKYlo2C0abcDEF1",
      "sg-0ed50a116d498d734",
      "/var/lib/docker/overlay2/21e0c5a676f13633f4535ad367acf37d85670e68a562b35041e87bd56151fe5e/diff",
      "projects/e2xpc5h9g7-161463/secrets/db-password/versions/latest",
      "python3.12-venv_3.12.3-1+deb12u1_amd64",
      "build-43013126-e856d49",
      "ocid1.instance.oc1.eu-frankfurt-1.kiyuxadeuegsuxbpn6dmv0z8q9atxhsc4aw9ac8c4k5tuye1c0t2fmua24m3",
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

  // The thresholds (3.0, 3.3, 3.7) are compared strictly, so the value must
  // be the textbook sum over the 256 byte values in ascending order to the
  // last bit, for short values and long texts, any bytes, and a byte
  // repeated as often as a short value's count can hold.
  auto textbook = [](const std::string& bytes) {
    std::vector<size_t> counts(256, 0);
    for (char c : bytes) ++counts[static_cast<unsigned char>(c)];
    double entropy = 0.0;
    for (size_t count : counts) {
      if (count == 0) continue;
      const double p = static_cast<double>(count) / static_cast<double>(bytes.size());
      entropy -= p * std::log2(p);
    }
    return entropy;
  };
  std::mt19937 random(20261217);
  std::vector<std::string> texts = {std::string(255, 'x'),
                                    std::string(255, 'x') + "y",
                                    std::string(256, '\xff'),
                                    "Zq8mP2xL9vR4tK7w",
                                    kJwt,
                                    kGithub};
  for (size_t size : {1, 2, 12, 40, 254, 255, 256, 257, 1000, 70000}) {
    for (int alphabet : {2, 16, 64, 256}) {
      std::string text;
      for (size_t i = 0; i < size; ++i) text.push_back(static_cast<char>(random() % alphabet));
      texts.push_back(text);
    }
  }
  for (const std::string& text : texts) EXPECT_EQ(fenx::byte_entropy(text), textbook(text)) << text.size();
}

}  // namespace
