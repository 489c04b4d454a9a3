#pragma once
// Texts for differential tests of the stage-A fast paths: every fast path
// (a gate, a literal census, a hand-written scanner) must answer as the plain
// pattern search does on each of them. The fuzz corpus, the benchmark's
// clipboard corpus, mutations of both and texts built to sit at the edges.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../../bench/clipboard_corpus.h"
#include "record/record.h"
#include "stage_a/patterns.h"
#include "stage_a/personal_data.h"
#include "stage_a/secrets.h"
#include "stage_a/secrets_context.h"
#include "stage_a/secrets_grammar.h"

namespace fenx::testing {

constexpr size_t kClipboardItems = 96;
constexpr uint32_t kClipboardSeed = 7;

// Texts at the edges of the gates: literals in other letter cases, the two
// characters outside ASCII that fold onto ASCII letters, a stack frame at the
// very start, literals split by the end of the text, and nothing at all.
inline const std::vector<std::string>& edge_texts() {
  static const std::vector<std::string> texts = {
      "",
      " ",
      "PASSWORD = Zq8mP2xL9vR4tK7w",
      "pa\xC5\xBF\xC5\xBFword = Zq8mP2xL9vR4tK7w",  // U+017F for both s
      "api_\xE2\x84\xAA"
      "ey: Zq8mP2xL9vR4tK7wY3n",  // U+212A for the k
      "\xC5\xBF"
      "elect name from users",
      "    at com.example.Main.run(Main.java:10)\nCaused by",
      "\t  File \"app.py\", line 3",
      "\xE2\x80\x83  at Foo.bar(Foo.java:1)",  // em space first
      "Track No: 12345678901",
      "VERIFICATION CODE: 123456",
      "- [X] done\n- [ ] todo",
      "- [X] done\n* [X] shipped",  // boxes ticked with a capital only
      "TODO: call back",
      "ghp_",
      "eyJ",
      "-----BEGIN",
      "Authorization: Bearer 8f3kQ2mZ9xLp4TbV7wYc1Rn",
      "BEARER\t8f3kQ2mZ9xLp4TbV7wYc1Rn",
      "Authorization: Basic YWRtaW46UzNjcmV0IQ==",
      "postgres://app:s3cr3t@10.0.0.5:5432/prod",
      "mysql -u root -pS3cret! prod",
      "MYSQLDUMP -uroot -p'x9$Y2z' db",
      "run --password=Zx9!wq2Lm now",
      "export PGPASSWORD='Pg#2026xyz'",
      "DB_PASS=S3cret!pass",
      "pa\xC5\xBF\xC5\xBF=S3cret!pass",  // U+017F for both s
      "export AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMI/K7MDENG/bPxRfiCY9q2LmZ4KtW",
      "SELECT\n*\nFROM t",
      "x := 1",
      "def",
      "e = mc^2 ->",
      "ok; done",
      "call 555-123-4567 or 555.123.4567",
      "555-123-456",
      "+44 20 7946 0958",
      "(555) 123-4567",
      "Jan  5 10:01:02 host sshd[1]: ok",
      "2024-03-10T10:11:12Z INFO up",
      "at 9:30 and 10:45",
      "your codeis 482913",
      "OTP: 4821",
      "passcode is 12345678",
      "host 10.0.0.1 and 1.2.3.4567",
      "v1.2.3.4 x.10.20.30.40",
      "call (555) 123 45 67 now",
      "12 34",
      "AB12CDEF34567890 AB12 cdef",
      "XY99 1234 5678 9012 34",
      "card 4111 1111 1111 1111 end",
      "1234-5678-9012-3",
      "123456789012",
      "1234  567890123",
      "9400 1000 0000 0000 0000 00",
      "IBAN DE89370400440532013000.",
      "de89 3704 0044 0532 0130 00",
      "\xD9\xA4\xD9\xA1 1111111111111",  // Arabic-Indic digits next to ASCII ones
      "undone elifant",
      "WARNING: disk",
      "prefix_ERROR",
      "\xC3\xA9"
      "fi",  // a letter outside ASCII before the word
      // Shapes next to and made of characters outside ASCII.
      "Té\xC3\xA9l 555-123-4567",
      "\xD0\xBA"
      "555-123-4567",  // a Cyrillic letter makes no word boundary
      "+44\xC2\xA0"
      "20 7946 0958",  // a no-break space inside a phone number
      "call +44\xE2\x80\xAF"
      "20\xE2\x80\xAF"
      "7946 0958",  // narrow no-break spaces
      "card\xE3\x80\x80"
      "4111 1111 1111 1111",  // an ideographic space before a card
      "\xEF\xBC\x94\xEF\xBC\x91\xEF\xBC\x91\xEF\xBC\x91 1111 1111 1111",  // full-width digits
      "\xE0\xA5\xA7\xE0\xA5\xA8:\xE0\xA5\xA9\xE0\xA5\xAA uhr 10:30",      // Devanagari digits
      "Größe 10.0.0.1 und DE89 3704 0044 0532 0130 00",
      "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 2024-03-10T10:11:12Z ERROR",
      "\xE4\xB8\xAD\xE6\x96\x87 Jan  5 10:01:02 host sshd[1]: ok",
      "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9 4111111111111111 \xF0\x9F\x98\x80",
      // The phone, syslog and ISO time shapes at their edges.
      "+1234567 +12345678 +1 234 567 8",
      "+1-------2 +1(2)3.4 5-6 +x12345678",
      "(555)1234567 (555)  123-4567 (55) 123-4567 (5555) 123-4567",
      "(555)123.4567",
      "(555) 123 4567",
      "Jan 5 10:01:02x Jan 5 1:01:02 jan 5 10:01:02 Jan 5 10:01:023 ",
      "x Jan 5 10:01:02 y",
      "a\nFeb 29 23:59:59 z",
      "Mar 15 10:01:02 ",
      "2024-3-10 10:11 12024-03-10 10:11 2024-03-10T1:11",
      "[2024/03/10T10:11:12]",
      "x\n(2024-03-10 10:11",
      // Literals of case-sensitive patterns in another case.
      "write-Host Get-item WRITE-HOST x",
      "Write-Host",
      "sk0123456789abcdef0123456789abcdef SK0123456789abcdef0123456789abcdef",
      "Package main\npackage main",
      "error: Warn info ERRORS",
      "For each; FOR x; fore",
      "For each\nfor x",
      "go func() {}\npub fn x() {}\nlet mut y = 1;",
      "Go func; pub fnx; xlet mut; async def f(): elif x:",
      "ASYNC DEF f; Elif; console.log(1); Console.Log(2)",
      "System.out.println(1); @Override public static void main",
      "system.out. @override Public class; case x in esac",
      "WARNING: Warn INFO; xINFO; DEBUGGING; TRACE_1 FATAL PANIC",
      // The shapes of the context patterns at their edges.
      "my_api_key\t=\t\"Zq8mP2xL9vR4tK7w\"",
      "token := 'Zq8mP2xL9vR4tK7w'",
      "client_SECRET\u3000: Zq8mP2xL9vR4tK7w",
      "Author: Zq8mP2xL9vR4tK7w.example",
      "secret = Zq8mP2xL9vR4",
      "code\u00a0is\u3000\u0661\u0662\u0663\u0664",
      "OTP" + std::string(100, ' ') + ":\u2003\u0661\u0662\u0663\u0664\u0665",
      "Verification Code" + std::string(19, '-') + "#123456 ok",
      "verification code" + std::string(25, '.') + "123456",
      "code " + std::string(90, ' ') + "is 4821",
      "Security Code#123456 and login\u00a0code 4821, one-time  code: 7, 2FA code 55555",
      "source code 2007 and the code is 4821",
      "https://user:p@@host/x and ftp://a:b@/x",
      "svn://u:\u00e9@h git://x:y@z",
      "https://u:pa ss@h https://u@h:p",
      "PASSWORD\u3000=>\n  'hunter 2'",
      "db_pass' : \"a b\" pwd=x passphrase:y",
      "bypass: x passes = y pass_word: z \"pass\"\t:\u00a0v",
      "pass\u00e9: x, compass=y, mysql_pwd\n=\n\nz",
      "userpasswd:",
      // A password before "is" or "was" and the word that names it: quotes,
      // blanks, tabs and capitals around it, values of 64 characters and
      // one more, a value right after a line feed or after bytes it cannot
      // hold, and many "is" close together.
      "BlueOcean42!Xy is the wifi password",
      "\u201cTundra-Walrus.8841\u201d was my old passcode and 'Qw7rT9xLm2' is the passphrase",
      "\u00ab\u00a0Tundra-Walrus.8841 is your password, \u00ab Zz9#yy8Xx is our password",
      "Secret123\t\t IS   THE\tpassword; x is the password; Qw7rT9xLm2 isthe password",
      std::string(64, 'A') + "1 is the password " + std::string(65, 'b') + "2 is the password",
      "abc:Secret123 is the password\n(Secret456 was my password\n\"Secret789\" Was Your Password",
      "a is b is c is the password Zq8mP2xL9 is the password X9y8Z7w6 was the office passcode",
      "notes\n" + std::string(200, '-') +
          "\nQw7rT9xLm2 is my password\nit is what it is\nZq8mP2xL9 was our passphrase\n" +
          std::string(100, 'x') + " is the password\nend",
      // Key words of sentences with a value after them or none: the value
      // right after the word and its sign, five or six bytes long, on the
      // next line, behind a quote or a particle, at the very end of the
      // text, after words of other scripts, and key words of every script
      // whose line ends before a value.
      "password=Ab12cd\npassword=Ab12c\npasswordAb12cd34 x\nwifi password\nQw7rT9xLm2",
      "The wifi password is\r\nBlueOcean42!\r\nmot de passe : Soleil42! et contrase\u00f1a Verano2024!",
      "\u5bc6\u7801\u662fabc12345 \u5bc6\u7801\uff1a\u201cabc12345\u201d \u5bc6\u7801 abc12 "
      "\u30d1\u30b9\u30ef\u30fc\u30c9\u306f abc12345 \u3067\u3059",
      "\u043f\u0430\u0440\u043e\u043b\u044c \u043e\u0442 \u043f\u043e\u0447\u0442\u044b: Zk4mQ8rT "
      "\u041f\u0430\u0440\u043e\u043b\u044c \u03ba\u03c9\u03b4\u03b9\u03ba\u03cc\u03c2 Zk4mQ8rT",
      "\u53e3\u4ee4\uff1aabc12345\n\u30d1\u30b9\u30b3\u30fc\u30c9: Zq8mP2xL\n"
      "\u10de\u10d0\u10e0\u10dd\u10da\u10d8: Zq8mP2x\n\u03a3\u03c5\u03bd\u03b8\u03b7\u03bc\u03b1\u03c4"
      "\u03b9\u03ba\u03cc: Zq8mP2x \u03c3\u03c5\u03bd\u03b8\u03b7\u03bc\u03b1\u03c4\u03b9\u03ba\u03cc "
      "\u10de\u10d0\u10e0\u10dd\u10da\u10d8\n\u0533\u0561\u0572\u057f\u0576\u0561\u0562\u0561\u057c "
      "Zq8mP2xL9 \u0563\u0561\u0572\u057f\u0576\u0561\u0562\u0561\u057c: Zq8mP2xL9\n"
      "\u049a\u04b1\u043f\u0438\u044f \u0441\u04e9\u0437: Zq8mP2x \u043d\u0443\u0443\u0446 \u04af\u0433 "
      "Zq8mP2x\n\u0631\u0645\u0632 \u0627\u0644\u0645\u0631\u0648\u0631: Zq8mP2x",
      "password passwort mot de passe contrase\u00f1a \u043f\u0430\u0440\u043e\u043b\u044c "
      "\u5bc6\u7801 heslo\nheslo \u5bc6\u7801 wifi key Zq8mP2xL9v\npasswords: none\ttoken",
      "cl\u00e9 API : Zq8mP2xL9vR4tK7w\napi key\nthe token for the deploy is Zq8mP2xL9vR4tK7wY3\n"
      "login: admin / Qw7rT9xLm2\nuser/password: root/Qw7rT9\nlogin admin\ncreds are admin:Qw7rT9xLm",
      std::string(300, 'p') + "assword " + std::string(70, 'x') + "1 password" + std::string(40, ' ') +
          "Zq8mP2xL9v password is \"Zq8mP2\"",
      // Characters whose classes the narrowed texts must keep: a superscript
      // digit and a Roman numeral (\w, not \d), a combining mark, a title-case
      // letter, line and paragraph separators, NEL and a no-break space
      // (\s), and bytes that are not UTF-8.
      "x\xC2\xB2 = 4 and \xE2\x85\xA8 def f(",
      "cafe\xCC\x81 token = Zq8mP2xL9vR4tK7w",
      "\xC7\x85"
      "ebug: WARN here",
      "a;\xE2\x80\xA8"
      "b: c\xE2\x80\xA9- [ ] x",
      "key:\xC2\x85value\nkey2:\xC2\xA0v;\xC2\xA0\n}",
      "\xFF\xFE card 4111 1111 1111 1111 user@example.com",
      "Temp \xE2\x84\xAA ASIA\xE2\x84\xAA"
      "1234567890123456 https://\xC3\xA9t\xC3\xA9.fr/x",
  };
  return texts;
}

inline std::vector<std::string> fuzz_corpus() {
  std::vector<std::string> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(FENX_TEST_DATA_DIR "/stage_a_fuzz_corpus")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    seeds.push_back(bytes.str());
  }
  return seeds;
}

// Words of several scripts, put into copies of the corpus texts so that every
// fast path also meets texts that are not all ASCII.
inline constexpr const char* kWideWords[] = {
    "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
    "e",                                                                 // Latin with accents
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",                  // Cyrillic
    "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1",  // Greek
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99",      // CJK
    "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",                          // Arabic
    "\xF0\x9F\x8E\x89\xF0\x9F\x91\x8D",                                  // emoji
};

// A copy of text with a word of another script put in at a byte that starts
// a character, right after a letter, digit or blank when one is there.
inline std::string with_wide_word(const std::string& text, size_t at, const char* word) {
  at = text.empty() ? 0 : at % (text.size() + 1);
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return text.substr(0, at) + word + text.substr(at);
}

// Pieces cut from real files of a Debian machine in several scripts
// (translated messages, documentation with emoji), and copies of each with
// values the detectors look for put in among their words.
inline const std::vector<std::string>& wide_file_texts() {
  static const std::vector<std::string> texts = [] {
    constexpr const char* kValues[] = {" 4111 1111 1111 1111 ",
                                       " DE89 3704 0044 0532 0130 00 ",
                                       " anna.k@example.org ",
                                       " https://example.org/\xC3\xA9t\xC3\xA9?q=1 ",
                                       " +44 20 7946 0958 ",
                                       " 555-123-4567 ",
                                       " password = Zq8mP2xL9vR4tK7w ",
                                       " ghp_A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8 ",
                                       " 10.0.0.1 ",
                                       " 2024-03-10T10:11:12Z ERROR ",
                                       "\n- [ ] milk\n- [x] bread\n",
                                       " tracking number: 1234567890 ",
                                       " your code is 123456 ",
                                       "\ndef main():\n    return 1;\n",
                                       " 1Z999AA10123456784 "};
    std::vector<std::string> out;
    std::mt19937 rng(24);
    for (const auto& entry : std::filesystem::directory_iterator(FENX_TEST_DATA_DIR "/wide_texts")) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      const std::string text = bytes.str();
      out.push_back(text);
      std::string mixed = text;
      for (const char* value : kValues) mixed = with_wide_word(mixed, rng(), value);
      out.push_back(std::move(mixed));
      for (const char* value : kValues) out.push_back(with_wide_word(text, rng(), value));
    }
    return out;
  }();
  return texts;
}

// Every corpus text, plus copies with a random span upper-cased, with a
// random byte replaced (which moves literals in and out of a text) or with a
// word of another script put in.
inline const std::vector<std::string>& all_texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out = edge_texts();
    for (std::string& seed : fuzz_corpus()) out.push_back(std::move(seed));
    for (auto& item : fenx::bench::make_clipboard_corpus(kClipboardItems, kClipboardSeed))
      out.push_back(std::move(item.text));
    std::mt19937 rng(99);
    const size_t originals = out.size();
    for (size_t i = 0; i < originals; ++i) {
      if (out[i].empty()) continue;
      std::string upper = out[i];
      size_t from = rng() % upper.size();
      for (size_t k = from; k < std::min(upper.size(), from + 64); ++k)
        upper[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[k])));
      out.push_back(std::move(upper));
      std::string changed = out[i].substr(0, 4096);
      changed[rng() % changed.size()] = static_cast<char>(rng() % 256);
      out.push_back(std::move(changed));
      out.push_back(with_wide_word(out[i], rng(), kWideWords[i % std::size(kWideWords)]));
    }
    out.insert(out.end(), wide_file_texts().begin(), wide_file_texts().end());
    return out;
  }();
  return texts;
}

// Every pattern the detectors search.
inline std::vector<const Regex*> all_patterns() {
  std::vector<const Regex*> patterns;
  for (int i = 0; i <= static_cast<int>(PatternName::STACK_TRACE); ++i)
    patterns.push_back(&named_pattern(static_cast<PatternName>(i)));
  for (const auto& row : SECRET_DETECTORS()) patterns.push_back(&row.pattern);
  for (const auto& row : CONTEXT_SECRET_DETECTORS()) patterns.push_back(&row.pattern);
  patterns.push_back(&password_assignment_detector().pattern);
  for (const auto& row : GRAMMAR_SECRET_DETECTORS()) patterns.push_back(&row.pattern);
  for (const Regex* p : secret_pass_patterns()) patterns.push_back(p);
  for (const auto& language : CODE_LANGUAGES())
    for (const auto& p : language.patterns) patterns.push_back(&p);
  for (const Regex* p : pii_detector_patterns()) patterns.push_back(p);
  return patterns;
}

// Entities as comparable rows: type, masked value and span.
inline std::vector<std::string> entity_rows(const std::vector<Entity>& entities) {
  std::vector<std::string> rows;
  for (const Entity& e : entities)
    rows.push_back(e.type + " " + e.value_masked + " " + std::to_string(e.start) + "-" +
                   std::to_string(e.end));
  return rows;
}

}  // namespace fenx::testing
