// The rows whose gates say where their matches lie (within a line holding a
// literal, starting with a literal or holding one a fixed distance in, or at
// the start of such a line) are searched only there. Each such claim is
// checked on the corpus against the plain search, and the matches of the
// shortened search must be the plain search's, spans and groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "differential_corpus.h"
#include "stage_a/gated_patterns.h"
#include "stage_a/pattern_gates.h"
#include "stage_a/text_scan.h"
#include "util/regex_engine.h"

namespace {

bool starts_with_caseless(std::string_view text, size_t at, std::string_view literal) {
  if (at + literal.size() > text.size()) return false;
  return std::equal(
      literal.begin(), literal.end(), text.begin() + static_cast<std::ptrdiff_t>(at), [](char a, char b) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return lower(a) == lower(b);
      });
}

bool holds_caseless(std::string_view text, std::string_view literal) {
  for (size_t at = 0; at + literal.size() <= text.size(); ++at) {
    if (starts_with_caseless(text, at, literal)) return true;
  }
  return false;
}

// Texts that give the rows' matches at the edges: a literal at the start and
// the end of a line and of the text, values cut by a line feed, several
// matches on one line, literals in other cases and inside longer words.
const std::vector<std::string>& edge_texts() {
  static const std::vector<std::string> texts = {
      "sshpass -p 'Hq7#kLm2pX' ssh root@host",
      "x\nsshpass -p Hq7kLm2pX9 ssh a\nsshpass\n-p Hq7kLm2pX9",
      "curl -u admin:Wq8zLm3Kp2 https://h/\ncurl https://h/\n-u admin:Wq8zLm3Kp2",
      "-storepass Kd8sLq2mZ7 -keypass Kd8sLq2mZ7\n-storepass\nKd8sLq2mZ7",
      "openssl pkcs12 -passin pass:Zx9qLm2Kp7 -passout pass:Zx9qLm2Kp8",
      "zip -P Qw8eRt5yUi a.zip\n7z a -pQw8eRt5yUi b.7z\nNET USER bob Qw8eRt5yUi /add",
      "htpasswd -b -c .htpasswd bob Qw8eRt5yUi\ndocker login -u bob -p Qw8eRt5yUi reg",
      "password Hk3mQ9zLp2\n  passphrase \"Hk3mQ9 zLp2\"\nuser \"bob\" password \"Hk3mQ9zLp2\"",
      "CREATE USER 'a'@'%' IDENTIFIED BY 'Jm4nB8vC2x';\nALTER ROLE r WITH ENCRYPTED\nPASSWORD 'Jm4nB8vC2x';",
      "identified by\n'Jm4nB8vC2x' with password = 'Jm4nB8vC2x' PASSWORD 'x'",
      "DB_PASSWORD=Tg5hY7uJ3k PGPASSWORD: 'Tg5hY7uJ3k' mysql_pwd=Tg5hY7uJ3k _pass=x pass = y",
      "passwordpassword=Tg5hY7uJ3k\n_PASSWD=\nTg5hY7uJ3k",
      "<add key=\"SmtpPassword\" value=\"Lp9oKi8uJy\"/>\n<add name='db.token'\n  value='Lp9oKi8uJy'/>",
      "<entry key=\"jdbc.password\">Lp9oKi8uJy</entry> namekey=\"api_key\">Lp9oKi8uJy</x>",
      "0123456789abcdef0123456789abcdef-us12 and\nfedcba9876543210fedcba9876543210-us3",
      "patAbCdEfGhIjKlMn.0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
      "AQVN0123456789abcdefghijABCDEFGHIJ_-0123 y0_" + std::string(60, 'Q'),
      "<password>Hk3mQ9zLp2</password>\n<db:token> Hk3mQ9zLp2x</db:token>",
      "network={\n  psk=\"Qw8eRt5yUiOp\"\n}\nwpa_psk = \"Qw8eRt5yUiOp\"",
      "Authorization: SSWS 00AbCdEfGhIjKlMnOpQrStUvWxYz0123456",
      "FIRECRAWL=fc-9c4e1a7b2d8f3e6a0b5c9d2e7f1a4b8c re_Kq8vN2xT_Lm4pZ7wR9cB3yH6jD1fG5sA0\n"
      "jina_a8f3c1e9b7d24f6a0c5e8b2d7f1a3c9eKq8vN2xTLm4pZ7wR9cB3yH6jD1fG5s",
      "mc alias set b https://s3.example.net K7QX2M9PLW4ZR8TB5NVA Yq3Lk8Zp2Wm7Rt9Vx4Nb\nmc alias set x y",
      "password = \u2019Lp9oKi8uJy\u2019\nDB_PASS: \u201cLp9oKi8uJy\u201d",
      "\u041f\u0430\u0440\u043e\u043b\u044c \u043e\u0442 \u043f\u043e\u0447\u0442\u044b: Zk4mQ8wLp2",
      "api key: Zk4mQ8wLp2Xc9Rt5y\n\u0422\u043e\u043a\u0435\u043d: Zk4mQ8wLp2Xc9Rt5y",
      "crates cioAbCdEfGhIjKlMnOpQrStUvWxYz012345\nsk_0123456789abcdef0123456789abcdef0123456789abcdef",
      "ASANA=1/1204567890123456:0123456789abcdef0123456789abcdef 2/12045678901/98765432101:"
      "0123456789abcdef0123456789abcdef",
      "admin:$apr1$Zq8mP2xL$abcdefghijklmnopqrstuv\nroot:$6$saltsalt$" + std::string(86, 'k') + ":1:0",
      "\u09aa\u09be\u09b8\u0993\u09af\u09bc\u09be\u09b0\u09cd\u09a1: Hk3mQ9zLp2\n"
      "\ud328\uc2a4\uc6cc\ub4dc\ub294 Hk3mQ9zLp2",
      "net use Z: \\\\fs\\pub /user:CORP\\bob Qw8eRt5yUi\nNET USE \\\\fs\\pub Qw8eRt5yUi /user:bob\n"
      "az login -u app -p Qw8eRt5yUi\nnet\t use x: \\\\fs\\pub /user:bob Qw8eRt5yUi\nlftp -u bob,Qw8eRt5yUi "
      "h\nssh-keygen -N 'Qw8eRt5yUi' -f k\n"
      "PsExec \\\\h -u a -p Qw8eRt5yUi c\nmongosh -u a -p Qw8eRt5yUi",
      "wget --http-password=Qw8eRt5yUi x\ncmd /password:Qw8eRt5yUi\ngpg --passphrase Qw8eRt5yUi\n"
      "Set-X -Password 'Qw8eRt5yUi'",
      "ngrok config add-authtoken 2AbCdEfGhIjKlMnOpQrStUv_Wx\nngrok authtoken 2AbCdEfGhIjKlMnOpQrStUv_Wx",
      "new NetworkCredential(\"svc\", \"Qw8eRt5yUi!\")\nsmtp.login('a', 'Qw8eRt5yUi!')\n"
      "DriverManager.getConnection(url, \"a\", \"Qw8eRt5yUi!\") auth=('a', 'Qw8eRt5yUi!') "
      "b.setPassword(\"Qw8eRt5yUi!\")",
      "os.getenv(\"API_TOKEN\", \"Zq8mP2xL9vR4tK7w\")\n${DB_PASSWORD:-Qw8eRt5yUi}\n"
      "process.env.API_KEY || 'Zq8mP2xL9vR4tK7w'",
      "sql.Open(\"mysql\", \"app:Qw8eRt5yUi@tcp(db:3306)/x\")",
      "{\"kty\":\"EC\",\"d\":\"Zq8mP2xL9vR4tK7wY3nAbCdEf\"}\n\"dp\": \"Zq8mP2xL9vR4tK7wY3nAbCdEf\"",
      "Cookie: sessionid=Zq8mP2xL9vR4tK7wY3n; "
      "PHPSESSID=zq8mp2xl9vr4tk7wy3nabc\nconnect.sid=s%3AZq8mP2xL9vR4tK7wY3n",
      "otpauth://totp/A:b?secret=JBSWY3DPEHPK3PXPJBSWY3DP&issuer=A",
      "untrusted comment: minisign encrypted secret key\nRWRTY0Iy" + std::string(60, 'Q'),
      "use Qw8eRt5yUi! as the password\nQw8eRt5yUi! is the wifi password",
      "login: admin / Qw8eRt5yUi!\ncreds are admin:Qw8eRt5yUi!\nUser/Password: root/Qw8eRt5yUi!\n"
      "account: deploy/Qw8eRt5yUi!\nusername / password: root / Qw8eRt5yUi!",
      "the token is Zq8mP2xL9vR4tK7wY3n\nthe secret for the webhook: Zq8mP2xL9vR4tK7wY3n",
      "\u202a H*b6wQM2n7CGR2\u202c\u064a\u0647 \u0631\u0633\u0644\u0627 \u0629\u0645\u0644\u0643\u202c\n"
      "X0Uh9RJp#EE-\u202c\u05d0\u05d9\u05d4 \u05d4\u05de\u05e1\u05d9\u05e1\u05d4",
      "x --token Zk4mQ8wLp2Xc9Rt5yQ\u00a0--api-key=Zk4mQ8wLp2Xc9Rt5yQ\u3000-t Zk4mQ8wLp2Xc9Rt5yQw8eRt\n"
      "--with-token 'Zk4mQ8wLp2' aws configure set aws_secret_access_key Zk4mQ8wLp2Xc9Rt5y",
      "--secret-access-key=Zk4mQ8wLp2Xc9Rt5y and\t-t Zk4mQ8wLp2Xc9Rt5yQw8eRt",
      "bot 123456789:AAHk3mQ9zLp2Xc9Rt5yQw8eRtZk4mQ8wLp2Xc and "
      "1234567890:AAHk3mQ9zLp2Xc9Rt5yQw8eRtZk4mQ8wLp2Xc",
      "AbCdEfGhIjKlMn.atlasv1.ZZk4mQ8wLp2Xc9Rt5yQw8eRtZk4mQ8wLp2Xc9Rt5yQw8eRtZk4mQ8wLp2Xc9Rt5yQw8eRt",
      "Abc1Q~Zk4mQ8wLp2Xc9Rt5yQw8eRt.Zk4mQ8w AAAAZk4mQ8w:APA91b" + std::string(100, 'x'),
      "EAA" + std::string(100, 'Z') +
          " define('DB_PASSWORD', 'Zk4mQ8wLp2');\nDEFINE ( \"AUTH_KEY\" , \"k\" )",
      "mysql -u root -pZk4mQ8wLp2 db\nmariadb-dump -h x -p'Zk4mQ8wLp2'\nprog --password Zk4mQ8wLp2",
      "client_secret = Zk4mQ8wLp2Xc9Rt5y; TOKEN: \"Zk4mQ8wLp2Xc9Rt5y\" my_api_key=Zk4mQ8wLp2Xc9Rt5y",
      "tracking number: 1234567890123 TRACK #9876543210",
      "stripe.api.key=Zk4mQ8wLp2Xc9Rt5y\nSECRET_KEY_BASE: Zk4mQ8wLp2Xc9Rt5y\nsalt => 'Zk4mQ8wLp2Xc9Rt5y'",
      "\tpassword Hk3mQ9zLp2\nusername \"bob\" pass \"Hk3mQ9zLp2\"\nx password Hk3mQ9zLp2",
      "Le mot de passe du routeur est : Hk3mQ9zLp2. La contrase\u00f1a es Hk3mQ9zLp2 y el "
      "L\u00d6SENORD \u00e4r Hk3mQ9zLp2, jelsz\u00f3: Hk3mQ9zLp2, wifi password BlueOcean42!",
      "\u015eifre: Hk3mQ9zLp2 \u015e\u0130FRE: Hk3mQ9zLp2 M\u1eadt kh\u1ea9u: Hk3mQ9zLp2 kata sandi: "
      "Hk3mQ9zLp2",
      "\u05d4\u05e1\u05d9\u05e1\u05de\u05d4: Hk3mQ9zLp2 \u05d4\u05de\u05e1\u05d9\u05e1 Hk3mQ9zLp2 "
      "\u039a\u03c9\u03b4\u03b9\u03ba\u03cc\u03c2: Hk3mQ9zLp2 \u30d1\u30b9\u30ef\u30fc\u30c9\u306f "
      "Hk3mQ9zLp2",
      "\u0643\u0644\u0645\u0629 \u0627\u0644\u0645\u0631\u0648\u0631: Hk3mQ9zLp2 "
      "\u043f\u0430\u0440\u043e\u043b\u044c: Hk3mQ9zLp2 \u041b\u043e\u0437\u0438\u043d\u043a\u0430: "
      "Hk3mQ9zLp2",
      "Cl\u00e9 API : Zk4mQ8wLp2Xc9Rt5y, clave de la api: Zk4mQ8wLp2Xc9Rt5y, AUTH TOKEN=Zk4mQ8wLp2Xc9Rt5y",
      "azureDevopsPat := \"Zk4mQ8wLp2Xc9Rt5y\"\nDEPLOY_KEY=Zk4mQ8wLp2Xc9Rt5y\nx.pat: Zk4mQ8wLp2Xc9Rt5y\n"
      "sessionKey = 'Zk4mQ8wLp2Xc9Rt5y' hmac-key: Zk4mQ8wLp2Xc9Rt5y",
      "bindpw Hk3mQ9zLp2\n  requirepass Hk3mQ9zLp2\nolcRootPW: {SSHA}Hk3mQ9zLp2\n"
      "api.telegram.org/bot123456789:AAHk3mQ9zLp2Xc9Rt5yQw8eRtZk4mQ8wLp2Xc",
      "mdp : Hk3mQ9zLp2, geslo je Hk3mQ9zLp2, parool: Hk3mQ9zLp2, Cyfrinair: Hk3mQ9zLp2, "
      "M\u1eadt m\u00e3 l\u00e0 Hk3mQ9zLp2, FJAL\u00cbKALIMI: Hk3mQ9zLp2, nenosiri: Hk3mQ9zLp2",
      "proxy_set_header X-Api-Key Zk4mQ8wLp2Xc9Rt5y;\nRequestHeader set X-Auth-Token \"Zk4mQ8wLp2Xc9Rt5y\"\n"
      "HTTP-REQUEST SET-HEADER private-token Zk4mQ8wLp2Xc9Rt5y",
      "echo 'Qw8eRt5yUi!' | sudo -S ls\nprintf \"Qw8eRt5yUi\" | docker login -u a --password-stdin\n"
      "echo Qw8eRt5yUi | passwd --stdin bob",
      "schtasks /ru CORP\\svc /rp Qw8eRt5yUi!\nwmic /USER:admin /PASSWORD:Qw8eRt5yUi! x /u bob /p "
      "Qw8eRt5yUi!",
      "stats auth admin:Qw8eRt5yUi!\nhttp --auth bob:Qw8eRt5yUi! x --BASIC-AUTH=bob:Qw8eRt5yUi!",
      "aws ssm put-parameter --name x --value 'Zk4mQ8wLp2Xc9Rt5y'\nGH SECRET SET X --body Zk4mQ8wLp2Xc9Rt5y",
      "modal token set --token-secret as-Zk4mQ8wLp2Xc9Rt5y\n--BOT-TOKEN=Zk4mQ8wLp2Xc9Rt5y x --admin-api-key "
      "Zk4mQ8wLp2Xc9Rt5y",
      "jwt.encode(p, \"Zk4mQ8wLp2Xc9Rt5y\", algorithm=\"HS256\")\nhmac.new(b'Zk4mQ8wLp2Xc9Rt5y', m)\n"
      "crypto.createHmac('sha256', 'Zk4mQ8wLp2Xc9Rt5y') Jwts.sign(claims, \"Zk4mQ8wLp2Xc9Rt5y\")",
      "os.Setenv(\"API_KEY\", \"Zk4mQ8wLp2Xc9Rt5y\")\nSystem.setProperty(\"trustStorePassword\", "
      "\"Qw8eRt5yUi!\")\n"
      "HEADERS.PUT('X-Auth-Token', 'Zk4mQ8wLp2Xc9Rt5y')",
      "$db = mysqli_connect('h', 'u', 'Qw8eRt5yUi!');\nnew PDO($dsn, $user, \"Qw8eRt5yUi!\")\n"
      "DBI->connect('dbi:Pg:', 'u', 'Qw8eRt5yUi!')",
      "app password: abcd efgh ijkl mnop\nApp-Specific Password: qrst-uvwx-yzab-cdef",
      "Recovery phrase: abandon ability absorb acoustic adapt aerobic almond anchor arctic badge bamboo "
      "barrel\n"
      "MNEMONIC=abandon ability absorb acoustic adapt aerobic almond anchor arctic badge bamboo barrel",
      "- name: DB_PASSWORD\n  value: Qw8eRt5yUi!\n{\"name\": \"ApiKey\", \"value\": \"Zk4mQ8wLp2Xc9Rt5y\"}\n"
      "<name>fs.s3a.secret.key</name>\n<value>Zk4mQ8wLp2Xc9Rt5y</value>",
      "what's the wifi password?\n[10:43] Ana: sure, it's Qw8eRt5yUi!\nPW?\nQw8eRt5yUi!",
      "twine upload -u ci -p 'Qw8eRt5yUi!' dist\n-uroot -pQw8eRt5yUi!",
      "Passphrase: Hk3mQ9zLp2\nWLAN-Schl\u00fcssel: Hk3mQ9zLp2 palavra-passe: Hk3mQ9zLp2 parole ir "
      "Hk3mQ9zLp2",
      "wifi: Office-Guest / Qw8eRt5yUi!\ncreds for staging are admin / Qw8eRt5yUi!",
      "name,url,username,password\nGitHub,https://github.com,octo,Qw8eRt5yUi!\n| Token | Qw8eRt5yUi9x |",
      "glpat-Wgdg2PQyE6\n\nPage 1 of 2\n\nC2UaAUZVmD\nSeite 3 von 12",
      "smbclient //fs01/share -U 'CORP\\\\svc%Qw8eRt5yUi!'\nnet rpc user -S dc01 -U admin%Qw8eRt5yUi!",
  };
  return texts;
}

std::vector<std::string> texts() {
  std::vector<std::string> all = edge_texts();
  for (const std::string& text : fenx::testing::all_texts()) all.push_back(text);
  return all;
}

// The rows that say where their matches lie.
std::vector<const fenx::GatedPattern*> placed_rows() {
  std::vector<const fenx::GatedPattern*> rows;
  for (const fenx::GatedPattern* row : fenx::every_gated_pattern()) {
    if (row->gate.within_line || !row->gate.starts.empty()) rows.push_back(row);
  }
  return rows;
}

// Whether one of `literals` occurs on the line that starts at `line`.
bool line_holds(std::string_view text, size_t line, const std::vector<std::string_view>& literals) {
  const size_t feed = text.find('\n', line);
  const std::string_view on =
      text.substr(line, feed == std::string_view::npos ? std::string_view::npos : feed - line);
  return std::any_of(literals.begin(), literals.end(),
                     [&](std::string_view literal) { return holds_caseless(on, literal); });
}

// Whether a match starting at `start` lies where the row's `starts` say.
bool placed_by_starts(const fenx::GateSpec& spec, std::string_view text, size_t start,
                      const std::vector<std::string_view>& line_literals) {
  for (size_t d = spec.starts_offset.min; d <= spec.starts_offset.max; ++d) {
    if (std::any_of(spec.starts.begin(), spec.starts.end(),
                    [&](std::string_view literal) { return starts_with_caseless(text, start + d, literal); }))
      return true;
  }
  return spec.starts_or_line_start && (start == 0 || text[start - 1] == '\n') &&
         line_holds(text, start, line_literals);
}

TEST(LiteralSearches, EveryRowsClaimHoldsForThePlainSearch) {
  const std::vector<std::string> all = texts();
  size_t starting = 0;
  size_t offset = 0;
  for (const fenx::GatedPattern* row : placed_rows()) {
    const fenx::Regex pattern = fenx::Regex::compile_builtin(row->text);
    const fenx::GateSpec& spec = row->gate;
    std::vector<std::string_view> literals(spec.needs.begin(), spec.needs.end());
    literals.insert(literals.end(), spec.words.begin(), spec.words.end());
    if (!spec.starts.empty()) ++starting;
    if (spec.starts_offset.max != 0) ++offset;
    size_t matches = 0;
    for (const std::string& text : all) {
      // Two characters outside ASCII fold onto ASCII letters, which no
      // literal search sees; texts with them are searched whole.
      if (text.find("\u017f") != std::string::npos || text.find("\u212a") != std::string::npos) continue;
      pattern.for_each(text, [&](const fenx::RegexMatch& m) {
        ++matches;
        std::string_view found = m.span().of(text);
        if (spec.within_line) {
          EXPECT_EQ(found.find('\n'), std::string_view::npos) << row->text << " on " << text;
          EXPECT_TRUE(std::any_of(literals.begin(), literals.end(),
                                  [&](std::string_view literal) { return holds_caseless(found, literal); }))
              << row->text << " on " << text;
        }
        if (!spec.starts.empty()) {
          EXPECT_TRUE(placed_by_starts(spec, text, m.start(), literals)) << row->text << " on " << text;
        }
        return true;
      });
    }
    // A claim no match tested proves nothing.
    EXPECT_GT(matches, 0u) << row->text;
  }
  EXPECT_GE(starting, 20u);
  EXPECT_GE(offset, 5u);
}

struct Found {
  fenx::Span span;
  std::vector<std::optional<fenx::Span>> groups;
  bool operator==(const Found&) const = default;
};

template <class Search>
std::vector<Found> collect(Search&& search) {
  std::vector<Found> found;
  search([&](const fenx::RegexMatch& m) {
    Found f{m.span(), {}};
    for (size_t i = 1; i <= fenx::RegexMatch::kKeptGroups; ++i) f.groups.push_back(m.group(i));
    found.push_back(std::move(f));
    return true;
  });
  return found;
}

// The literal searches run on subjects long enough to pay for them: each text
// is also searched with line feeds before or after it that take it past that
// length, on which the plain search gives the expected matches too.
TEST(LiteralSearches, FindTheMatchesOfTheWholeTextsSearch) {
  std::vector<std::string> all = texts();
  // Narrowed subjects too: the same texts with a character outside ASCII.
  for (const std::string& text : edge_texts()) all.push_back("\u00e9" + text + "\u00a0\u65e5");
  const std::string padding(fenx::LiteralIndex::kMinIndexedBytes, '\n');
  for (const std::string& text : edge_texts()) {
    all.push_back(text + padding);
    all.push_back(padding + "\u00e9" + text);
  }
  struct Row {
    const fenx::GatedPattern* row;
    fenx::Regex pattern;
    fenx::PatternGate gate;
  };
  std::vector<Row> rows;
  for (const fenx::GatedPattern* row : placed_rows()) {
    rows.push_back(Row{row, fenx::Regex::compile_builtin(row->text), fenx::compile_gate(*row)});
    ASSERT_TRUE(rows.back().gate.line_literals || rows.back().gate.start_literals) << row->text;
  }
  size_t long_matches = 0;
  for (const std::string& text : all) {
    const fenx::TextScan scan(text);
    const fenx::RegexSubject plain = fenx::RegexSubject::of(text);
    for (const Row& row : rows) {
      const auto expected = collect([&](auto visit) { row.pattern.for_each(plain, visit); });
      const auto got =
          collect([&](auto visit) { scan.for_each(row.pattern, row.gate, scan.whole(), visit); });
      ASSERT_EQ(got, expected) << row.row->text << " on " << text;
      if (text.size() >= fenx::LiteralIndex::kMinIndexedBytes) long_matches += got.size();
    }
  }
  EXPECT_GT(long_matches, 50u);
}

TEST(LiteralSearches, FindAtTakesOnlyAMatchStartingThere) {
  const fenx::Regex pattern = fenx::Regex::compile_builtin(R"((?i)\bkey\s*=\s*(\w+))");
  const std::string text = "monkey = a; KEY = b\nkey=c";
  struct Case {
    size_t at;
    bool found;
    std::string_view value;
  };
  const Case cases[] = {{0, false, ""}, {3, false, ""}, {12, true, "b"}, {13, false, ""}, {20, true, "c"}};
  for (const Case& c : cases) {
    auto m = pattern.find_at(fenx::RegexSubject::of(text), c.at);
    ASSERT_EQ(m.has_value(), c.found) << c.at;
    if (m) {
      EXPECT_EQ(m->start(), c.at);
      EXPECT_EQ(m->group(1)->of(text), c.value);
    }
  }
  // On a narrowed subject the offsets are the text's.
  const std::string wide = "\u00e9\u00e9 key = \u00e9x";
  auto m = pattern.find_at(fenx::RegexSubject::narrowed(wide), 5);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->group(1)->of(wide), "\u00e9x");
}

}  // namespace
