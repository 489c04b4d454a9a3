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
  for (const auto& m : found) names.emplace_back(m.name);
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
  const Case cases[] = {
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
  struct Case {
    std::string text;
    std::string name;
    std::string value;
  };
  const std::string aws_secret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCY9q2LmZ4KtW";
  const Case cases[] = {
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
      {"see https://user:password@host/ now", "url_password", "password"},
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
  };
  for (const Case& c : cases) {
    auto found = detect_secrets(c.text);
    ASSERT_EQ(names_in(found), std::vector<std::string>{c.name}) << c.text;
    EXPECT_EQ(c.text.substr(found[0].start, found[0].end - found[0].start), c.value) << c.text;
  }
}

TEST(Secrets, PlaceholdersLookUpsAndDocumentedExamplesAreNoSecrets) {
  const std::string never[] = {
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
  };
  for (const std::string& text : never) {
    EXPECT_EQ(names_in(detect_secrets(text)), std::vector<std::string>{}) << text;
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
}

}  // namespace
