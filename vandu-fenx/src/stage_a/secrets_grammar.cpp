#include "stage_a/secrets_grammar.h"

#include <algorithm>

#include "stage_a/secrets_values.h"

namespace fenx {

namespace {

constexpr std::string_view kApiKey = "api_key";
constexpr std::string_view kSecretOther = "secret_other";

constexpr float kSyntaxConfidence = 0.9f;
constexpr float kProseConfidence = 0.85f;

// Sentence punctuation that closes a password given in prose is not part of
// it when nothing follows; the check sees the value as written.
bool check_password_value(std::string_view text, Span value) {
  std::string_view v = value.of(text);
  // A call or an index ("document.querySelector(", "form['password']") is
  // code that fetches the secret.
  return looks_like_spoken_password(v) && !v.starts_with("-") && !v.starts_with("/") &&
         v.find_first_of("([{") == std::string_view::npos;
}

// A password named in a sentence without a colon or an "is" ("wifi
// password Qw7rT9xLm2", "пароль от почты Zk4…") is told from the next word of
// the sentence by its shape alone: upper and lower case letters with a digit
// or a symbol, as password rules ask, and no address or path.
bool check_bare_password_value(std::string_view text, Span value) {
  constexpr size_t kMinBarePasswordChars = 8;
  constexpr std::string_view kSymbols = "!#$%&*+=?@^~_.-";
  std::string_view v = value.of(text);
  if (v.size() < kMinBarePasswordChars || !check_password_value(text, value)) return false;
  if (v.find("://") != std::string_view::npos || v.find('/') != std::string_view::npos) return false;
  bool lower = false;
  bool upper = false;
  bool digit_or_symbol = false;
  for (char c : v) {
    lower = lower || (c >= 'a' && c <= 'z');
    upper = upper || (c >= 'A' && c <= 'Z');
    digit_or_symbol = digit_or_symbol || (c >= '0' && c <= '9') || kSymbols.find(c) != std::string_view::npos;
  }
  return lower && upper && digit_or_symbol;
}

// The words that join a password's key word to its value in prose ("is"
// and its kin in the languages the key words come from), as the prose
// pattern's copula lists them; the last word of "will be" and "is now".
constexpr std::string_view kCopulaWords[] = {"is",
                                             "was",
                                             "be",
                                             "now",
                                             "est",
                                             "es",
                                             "era",
                                             "\u00e9",
                                             "\u00e8",
                                             "ist",
                                             "lautet",
                                             "war",
                                             "to",
                                             "je",
                                             "\u00e4r",
                                             "er",
                                             "on",
                                             "l\u00e0",
                                             "este",
                                             "\u03b5\u03af\u03bd\u03b1\u03b9",
                                             "\u0647\u064a",
                                             "adalah",
                                             "\u044d\u0442\u043e",
                                             "\u0435\u0441\u0442\u044c",
                                             "\u2014",
                                             "-",
                                             "\u0939\u0948",
                                             "\u05d4\u05d9\u05d0"};
// What ends the text before a value that a colon, an equals sign or a
// particle joins to its key word.
constexpr std::string_view kJoinMarks[] = {":", "=", "\uff1a", "\u662f", "\u306f", "\ub294", "\uc740"};
constexpr std::string_view kOpenQuotes[] = {"\"",     "'",      "`",      "\u2018", "\u2019", "\u201a",
                                            "\u201c", "\u201d", "\u201e", "\u00ab", "\u300c"};

bool equals_caseless(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// Whether the prose pattern reached the value through a join (a colon, an
// equals sign, a particle or a copula) rather than as the sentence's last
// word.
bool follows_a_join(std::string_view text, size_t at) {
  std::string_view before = text.substr(0, at);
  auto drop_blanks = [&] {
    while (!before.empty() && (before.back() == ' ' || before.back() == '\t' || before.ends_with("\u00a0")))
      before.remove_suffix(before.back() == ' ' || before.back() == '\t' ? 1 : 2);
  };
  drop_blanks();
  for (std::string_view quote : kOpenQuotes) {
    if (before.ends_with(quote)) {
      before.remove_suffix(quote.size());
      break;
    }
  }
  drop_blanks();
  for (std::string_view mark : kJoinMarks) {
    if (before.ends_with(mark)) return true;
  }
  size_t blank = before.find_last_of(" \t");
  std::string_view word = blank == std::string_view::npos ? before : before.substr(blank + 1);
  return std::any_of(std::begin(kCopulaWords), std::end(kCopulaWords),
                     [&](std::string_view copula) { return equals_caseless(word, copula); });
}

bool check_prose_password(std::string_view text, Span value) {
  return follows_a_join(text, value.start) ? check_password_value(text, value)
                                           : check_bare_password_value(text, value);
}

bool check_token_value(std::string_view text, Span value) { return looks_like_token_value(value.of(text)); }

bool check_assigned_token(std::string_view text, Span value) {
  return check_token_value(text, value) && !is_in_colon_joined_name(text, value);
}

// A password or a key: either shape will do where the syntax says a secret
// stands here.
bool check_secret_value(std::string_view text, Span value) {
  return check_password_value(text, value) || check_token_value(text, value);
}

// The key words that name a secret, as the last part of a name
// ("SmtpPassword", "db.password", "secret_key_base").
#define FENX_SECRET_NAME                                                                            \
  "(?:password|passwd|pwd|secret|token|api[_-]?key|access[_-]?key|private[_-]?key|account[_-]?key|" \
  "app[_-]key|sdk[_-]key|credentials?|passphrase|psk)"

// Quotes people and word processors put around a value.
#define FENX_OPEN_QUOTE "(?:\"|'|`|\u2018|\u2019|\u201a|\u201c|\u201d|\u201e|\u00ab[ \u00a0]?|\u300c)"

// A password in a sentence: the key word in many languages, a few words of
// what it is for, then "is", a colon or the language's own copula, and the
// value. Words outside ASCII are matched with the case written out, so
// that their gate literals find every form the pattern takes. Other
// languages' words take their endings; the English plural names a list of
// passwords, not the one that follows. Latin-script words and the words of
// other scripts are rows of their own, each with its own gate literals.
#define FENX_PASSWORD_WORDS_LATIN                                                                  \
  "(?:\\b(?:password(?!s\\b)|passwort|kennwort|mot de "                                            \
  "passe|contrase\u00f1a|contrasena|senha|wachtwoord|l\u00f6senord|"                               \
  "losenord|passord|adgangskode|salasana|heslo|haslo|(?-i:[Hh]as\u0142o|HAS\u0141O)|parola|"       \
  "(?-i:[\u015e\u015f]ifre|\u015e\u0130FRE)|sifre|jelsz\u00f3|jelszo|(?-i:[Mm]\u1eadt kh\u1ea9u)|" \
  "kata sandi|kata laluan|lozinka|clave|(?-i:[Ss]lapta\u017eodis)|"                                \
  "passcode(?!s\\b)|pwd|pw|wifi key)\\w{0,3}\\b)"
#define FENX_PASSWORD_GATE_LATIN                                                                         \
  "pass", "kennwort", "contrase", "senha", "wachtwoord", "senord", "adgangskode", "salasana", "heslo",   \
      "has\u0142o", "haslo", "HAS\u0141O", "parola", "ifre", "\u0130FRE", "jelsz", "kh\u1ea9u", "kata ", \
      "lozinka", "clave", "lapta\u017eodis", "pwd", "pw", "wifi key"
// The literals every Latin-script key word above starts with (non-ASCII
// letters written in both cases where the pattern compares without case).
#define FENX_PASSWORD_STARTS_LATIN                                                                         \
  "pass", "kennwort", "mot de passe", "contrase", "senha", "wachtwoord", "l\u00f6senord", "l\u00d6senord", \
      "losenord", "adgangskode", "salasana", "heslo", "haslo", "has\u0142o", "HAS\u0141O", "parola",       \
      "\u015fifre", "\u015eifre", "\u015e\u0130FRE", "sifre", "jelsz", "m\u1eadt kh\u1ea9u", "kata ",      \
      "lozinka", "clave", "slapta\u017eodis", "pw", "wifi key"
#define FENX_PASSWORD_WORDS_OTHER                                                                            \
  "(?:\\b(?:(?-i:[\u041f\u043f]\u0430\u0440\u043e\u043b[\u044c\u0430]|\u041f\u0410\u0420\u041e\u041b\u042c)" \
  "|"                                                                                                        \
  "(?-i:[\u041b\u043b]\u043e\u0437\u0438\u043d\u043a)\\w*|"                                                  \
  "\u0643\u0644\u0645\u0629 \u0627\u0644\u0645\u0631\u0648\u0631|\u0631\u0648\u0631\u0645\u0644\u0627 "      \
  "\u0629\u0645\u0644\u0643|\u0643\u0644\u0645\u0629 \u0627\u0644\u0633\u0631|\u0631\u0633\u0644\u0627 "     \
  "\u0629\u0645\u0644\u0643|"                                                                                \
  "\u0631\u0645\u0632 \u0639\u0628\u0648\u0631|\u0631\u0648\u0628\u0639 \u0632\u0645\u0631|"                 \
  "[\u05d4\u05d5\u05d1\u05dc\u05de\u05e9]?\u05e1\u05d9\u05e1\u05de\u05d4|\u05d4\u05de\u05e1\u05d9\u05e1|"    \
  "(?-i:[\u039a\u03ba]\u03c9\u03b4\u03b9\u03ba|\u039a\u03a9\u0394\u0399\u039a)\\w*|"                         \
  "\u092a\u093e\u0938\u0935\u0930\u094d\u0921)\\w{0,3}\\b|"                                                  \
  "\u30d1\u30b9\u30ef\u30fc\u30c9|\u5bc6\u7801|\u5bc6\u78bc|\ube44\ubc00\ubc88\ud638|\uc554\ud638|"          \
  "\ube44\ubc88|\u0e23\u0e2b\u0e31\u0e2a\u0e1c\u0e48\u0e32\u0e19)"
// The literals every key word below starts with.
#define FENX_PASSWORD_STARTS_OTHER                                                                          \
  "\u041f\u0430\u0440\u043e\u043b", "\u043f\u0430\u0440\u043e\u043b",                                       \
      "\u041f\u0410\u0420\u041e\u041b\u042c", "\u041b\u043e\u0437\u0438\u043d\u043a",                       \
      "\u043b\u043e\u0437\u0438\u043d\u043a", "\u0643\u0644\u0645\u0629 ",                                  \
      "\u0631\u0648\u0631\u0645\u0644\u0627 ", "\u0631\u0633\u0644\u0627 ", "\u0631\u0645\u0632 ",          \
      "\u0631\u0648\u0628\u0639 ", "\u05e1\u05d9\u05e1\u05de\u05d4", "\u05d4\u05e1\u05d9\u05e1",            \
      "\u05d4\u05de\u05e1\u05d9\u05e1", "\u05d5\u05e1\u05d9\u05e1", "\u05d1\u05e1\u05d9\u05e1",             \
      "\u05dc\u05e1\u05d9\u05e1", "\u05de\u05e1\u05d9\u05e1", "\u05e9\u05e1\u05d9\u05e1",                   \
      "\u039a\u03c9\u03b4\u03b9\u03ba", "\u03ba\u03c9\u03b4\u03b9\u03ba", "\u039a\u03a9\u0394\u0399\u039a", \
      "\u092a\u093e\u0938\u0935\u0930\u094d\u0921", "\u30d1\u30b9\u30ef\u30fc\u30c9", "\u5bc6\u7801",       \
      "\u5bc6\u78bc", "\ube44\ubc00\ubc88\ud638", "\uc554\ud638", "\ube44\ubc88",                           \
      "\u0e23\u0e2b\u0e31\u0e2a\u0e1c\u0e48\u0e32\u0e19"
#define FENX_PASSWORD_GATE_OTHER                                                                        \
  "\u0430\u0440\u043e\u043b\u044c", "\u0410\u0420\u041e\u041b\u042c", "\u0430\u0440\u043e\u043b\u0430", \
      "\u043e\u0437\u0438\u043d\u043a", "\u0643\u0644\u0645\u0629", "\u0629\u0645\u0644\u0643",         \
      "\u0631\u0648\u0628\u0639 \u0632\u0645\u0631", "\u0631\u0645\u0632 \u0639\u0628\u0648\u0631",     \
      "\u05e1\u05d9\u05e1\u05de\u05d4", "\u05d4\u05de\u05e1\u05d9\u05e1", "\u03c9\u03b4\u03b9\u03ba",   \
      "\u03a9\u0394\u0399\u039a", "\u092a\u093e\u0938\u0935\u0930\u094d\u0921",                         \
      "\u30d1\u30b9\u30ef\u30fc\u30c9", "\u5bc6\u7801", "\u5bc6\u78bc", "\ube44\ubc00\ubc88\ud638",     \
      "\uc554\ud638", "\ube44\ubc88", "\u0e23\u0e2b\u0e31\u0e2a\u0e1c\u0e48\u0e32\u0e19"

// A password in a sentence: the key word, then either a few words of what
// it is for, "is", a colon, an equals sign or the particle of Chinese,
// Japanese or Korean, and the value; or at most four words and the value as
// the sentence's last word ("wifi password Qw7rT9xLm2"; a PDF's text may
// close a right-to-left run of the key word with U+202C instead of a
// blank, and give the other script's words in visual order). One search tries
// both; the check tells them apart. The bare form's runs are possessive: a
// word is taken whole or not at all.
#define FENX_PROSE_PASSWORD(words)                                                     \
  "(?i)" words                                                                         \
  "(?:(?:[^\\n:\uff1a=.!?]{0,40}?)"                                                    \
  "(?:[ \\t]+" FENX_COPULA                                                             \
  "(?:[ \\t]*[:\uff1a])?[ \\t]+|[ \\t]*[:=\uff1a][ \\t]*|[ "                           \
  "\\t]*(?:\u662f|\u306f|\ub294|\uc740)[ \\t]*)" FENX_OPEN_QUOTE                       \
  "?([\\x21\\x23-\\x26\\x28-\\x5f\\x61-\\x7e]{6,64})|"                                 \
  "(?:[ \\t]+[^\\s:\uff1a=.!?]{1,24}+){0,4}?(?:[ \\t]+|\u202c[ \\t]*)" FENX_OPEN_QUOTE \
  "?([\\x21\\x23-\\x26\\x28\\x2a\\x2b\\x2d-\\x3a\\x3c-\\x5f\\x61-\\x7e]{8,64}+)"       \
  "(?=[\"'\u201d\u2019\u00bb]?(?:\\s|$|[,;)])))"

// "is" and its kin; a colon may follow them ("est :").
#define FENX_COPULA                                                                                    \
  "(?:is|was|will be|is now|est|es|era|\u00e9|\u00e8|ist|lautet|war|to|je|\u00e4r|er|on|l\u00e0|este|" \
  "\u0939\u0948|\u05d4\u05d9\u05d0|"                                                                   \
  "\u03b5\u03af\u03bd\u03b1\u03b9|"                                                                    \
  "\u0647\u064a|adalah|\u044d\u0442\u043e|\u0435\u0441\u0442\u044c|—|-)"

constexpr ContextRow kRows[] = {
    // <password>…</password>, <db:Password>…</db:Password>, <apiKey>…</apiKey>
    {"xml_secret",
     kSecretOther,
     {"(?i)<(?:[\\w.-]+:)?[\\w.-]*" FENX_SECRET_NAME ">[ \\t]*([^<\\s][^<\\n]{0,255}?)[ \\t]*</",
      {.needs = {"password>", "passwd>", "pwd>", "secret>", "token>", "key>", "credential>", "credentials>",
                 "passphrase>", "psk>"},
       .within_line = true}},
     check_secret_value,
     kSyntaxConfidence},
    // <add key="SmtpPassword" value="…"/>, <property name="db.password" value="…"/>
    {"xml_secret",
     kSecretOther,
     {"(?i)\\b(?:key|name)\\s*=\\s*[\"'][^\"'\\n]{0,64}?" FENX_SECRET_NAME
      "[\"']\\s+value\\s*=\\s*(?:\"([^\"\\n]{1,256})\"|'([^'\\n]{1,256})')",
      // The name's last word and its closing quote: every name ends in one.
      {.needs = {"password\"", "passwd\"",     "pwd\"",         "secret\"",     "token\"",
                 "key\"",      "credential\"", "credentials\"", "passphrase\"", "psk\"",
                 "password'",  "passwd'",      "pwd'",          "secret'",      "token'",
                 "key'",       "credential'",  "credentials'",  "passphrase'",  "psk'"},
       .starts = {"key", "name"}}},
     check_secret_value,
     kSyntaxConfidence},
    // <entry key="jdbc.password">…</entry>
    {"xml_secret",
     kSecretOther,
     {"(?i)\\b(?:key|name)\\s*=\\s*[\"'][^\"'\\n]{0,64}?" FENX_SECRET_NAME "[\"']>([^<\\s][^<\\n]{0,255}?)</",
      {.needs =
           {
               "password\">", "passwd\">",     "pwd\">",         "secret\">",     "token\">",
               "key\">",      "credential\">", "credentials\">", "passphrase\">", "psk\">",
               "password'>",  "passwd'>",      "pwd'>",          "secret'>",      "token'>",
               "key'>",       "credential'>",  "credentials'>",  "passphrase'>",  "psk'>",
           },
       .starts = {"key", "name"}}},
     check_secret_value,
     kSyntaxConfidence},
    // .netrc: "machine host login user password secret", on one line or
    // several.
    {"netrc_password",
     kSecretOther,
     {R"re((?i)\blogin[ \t]+\S+\s+password[ \t]+(\S+))re", {.needs = {"login"}}},
     check_password_value,
     kSyntaxConfidence},
    // .pgpass: host:port:database:user:password, the port a number or "*".
    {"pgpass_password",
     kSecretOther,
     {R"re((?m)^[A-Za-z0-9.*_-]+:(?:5432|6432|5433|5434|5435|26257|5439|\*):[^\s:]+:[^\s:]+:([^\s:#][^\s]*)$)re",
      {.needs = {":5432:", ":*:", ":6432:", ":5433:", ":5434:", ":5435:", ":26257:", ":5439:"}}},
     check_password_value,
     kSyntaxConfidence},
    // wpa_supplicant and hostapd pre-shared keys.
    {"wifi_psk",
     kSecretOther,
     {R"re((?i)\b(?:psk|wpa_psk|sae_password)[ \t]*=[ \t]*(?:"([^"\n]{8,63})"|([0-9a-fA-F]{64})\b))re",
      {.needs = {"psk", "sae_password"}, .within_line = true}},
     check_secret_value,
     kSyntaxConfidence},
    // PHP: define('DB_PASSWORD', '…'); WordPress keys and salts.
    {"php_define_secret",
     kSecretOther,
     {R"re((?i)\bdefine\s*\(\s*['"][A-Z0-9_]*(?:PASSWORD|PASSWD|PASS|PWD|SECRET|KEY|SALT|TOKEN)['"]\s*,\s*(?:'([^'\n]{1,256})'|"([^"\n]{1,256})"))re",
      {.needs = {"define"}, .starts = {"define"}}},
     check_secret_value,
     kSyntaxConfidence},
    // PowerShell turns a literal into a credential.
    {"powershell_secure_string",
     kSecretOther,
     {R"re((?i)ConvertTo-SecureString\s+(?:-String\s+)?(?:"([^"\n]{1,256})"|'([^'\n]{1,256})'))re",
      {.needs = {"ConvertTo-SecureString"}}},
     check_password_value,
     kSyntaxConfidence},
    // Passwords that command-line programs take as arguments.
    {"cli_password",
     kSecretOther,
     {R"re((?i)\bsshpass[^\S\n]+-p[^\S\n]*(?:'([^'\n]+)'|"([^"\n]+)"|([^\s'"]+))|\bcurl\b[^\n]{0,200}?[^\S\n](?:-u|--user)[ \t=]*['"]?[^\s:'"]+:([^\s'"]+)|(?<!\S)-(?:storepass|keypass|srcstorepass|deststorepass|srckeypass|destkeypass)[^\S\n]+['"]?([^\s'"]+)|(?<!\S)-pass(?:in|out)?[^\S\n]+pass:([^\s'"]+)|\bredis-cli\b[^\n]{0,200}?[^\S\n]-a[^\S\n]+['"]?([^\s'"]+)|\bsmbclient\b[^\n]{0,200}?[^\S\n](?:-U|--user)[ \t=]*[^\s%'"]+%([^\s'"]+)|\bldap\w*\b[^\n]{0,200}?[^\S\n]-w[^\S\n]+['"]?([^\s'"]+))re",
      {.needs = {"sshpass", "curl", "storepass", "keypass", "pass:", "redis-cli", "smbclient", "ldap"},
       .within_line = true,
       .starts = {"sshpass", "curl", "-storepass", "-keypass", "-srcstorepass", "-deststorepass",
                  "-srckeypass", "-destkeypass", "-pass", "redis-cli", "smbclient", "ldap"}}},
     check_password_value,
     kSyntaxConfidence},
    {"cli_password",
     kSecretOther,
     {R"re(\b(?:sqlcmd|bcp|osql)\b[^\n]{0,200}?[^\S\n]-P[^\S\n]*['"]?([^\s'"]+)|\b7z[ar]?\b[^\n]{0,200}?[^\S\n]-p([^\s'"]+)|\b(?:zip|unzip)\b[^\n]{0,200}?[^\S\n]-P[^\S\n]+['"]?([^\s'"]+)|(?i:\bnet user)[^\S\n]+\S+[^\S\n]+([^\s/*]\S*)|\bhtpasswd(?:[^\S\n]+-[A-Za-z]+)+[^\S\n]+\S+[^\S\n]+\S+[^\S\n]+([^\s-]\S*)|(?i:\bdocker[^\S\n]+login)\b[^\n]{0,200}?[^\S\n]-p[^\S\n]+['"]?([^\s'"]+))re",
      {.needs = {"sqlcmd", "bcp", "osql", "7z", "zip", "net user", "htpasswd", "docker"},
       .within_line = true,
       .starts = {"sqlcmd", "bcp", "osql", "7z", "zip", "unzip", "net user", "htpasswd", "docker"}}},
     check_password_value,
     kSyntaxConfidence},
    // Tokens and keys that command-line programs take as arguments.
    {"cli_token",
     kApiKey,
     {R"re((?i)(?:\s|^)--(?:token|api-key|apikey|access-token|auth-token|secret|client-secret|secret-key|access-key|secret-access-key|with-token)(?:=|[ \t]+)(?:'([^'\n]+)'|"([^"\n]+)"|([^\s'"]+))|\baws\s+configure\s+set\s+(?:[\w-]+\.)?aws_(?:secret_access_key|session_token)\s+['"]?([^\s'"]+)|(?-i:\s-t[ ]+)([A-Za-z0-9_.-]{20,}))re",
      {.needs = {"--token", "--api-key", "--apikey", "--access-token", "--auth-token", "--secret",
                 "--client-secret", "--access-key", "--with-token", "aws_secret_access_key",
                 "aws_session_token", "-t "},
       .starts = {"--token", "--api-key", "--apikey", "--access-token", "--auth-token", "--secret",
                  "--client-secret", "--access-key", "--with-token", "aws", "-t "},
       .starts_offset = {0, 3}}},
     check_secret_value,
     kSyntaxConfidence},
    // The MinIO client's "mc alias set NAME URL ACCESS_KEY SECRET_KEY".
    {"cli_token",
     kApiKey,
     {R"re(\bmc[^\S\n]+alias[^\S\n]+set[^\S\n]+\S+[^\S\n]+\S+[^\S\n]+['"]?[^\s'"]+['"]?[^\S\n]+['"]?([^\s'"]+))re",
      {.needs = {"alias"}, .within_line = true}},
     check_secret_value,
     kSyntaxConfidence},
    // More programs that take a password as an argument: a RabbitMQ user's,
    // chpasswd's "user:password" lines and the FreeRDP clients'.
    {"cli_password",
     kSecretOther,
     {R"re(\brabbitmqctl\s+(?:add_user|change_password)\s+\S+\s+['"]?([^\s'"]+)|['"]?[\w.-]+:([^\s:'"]+)['"]?\s*\|\s*(?:sudo\s+)?chpasswd\b|\bchpasswd\s*<<<\s*['"]?[\w.-]+:([^\s'"]+)|\b(?:xfreerdp|wlfreerdp|sdl-freerdp)\b[^\n]{0,200}?\s/p:([^\s'"]+))re",
      {.needs = {"rabbitmqctl", "chpasswd", "freerdp"}}},
     check_password_value,
     kSyntaxConfidence},
    // SQL that sets a password: MySQL's and Oracle's IDENTIFIED BY,
    // PostgreSQL's and SQL Server's [WITH] PASSWORD.
    {"sql_password",
     kSecretOther,
     {R"re((?i)\bIDENTIFIED\s+BY\s+(?:PASSWORD\s+)?(?:'([^'\n]{1,128})'|"([^"\n]{1,128})"|([^\s;'"]+))|\bWITH\s+(?:ENCRYPTED\s+)?PASSWORD\s*=?\s*(?:'([^'\n]{1,128})'|"([^"\n]{1,128})")|\bPASSWORD\s+'([^'\n]{1,128})')re",
      {.needs = {"identified", "password"}, .starts = {"identified", "with", "password"}}},
     check_password_value,
     kSyntaxConfidence},
    // Oracle's user/password@service of SQL*Plus and of the JDBC driver.
    {"oracle_login",
     kSecretOther,
     {R"re((?i)\bsqlplus\s+(?:-\w+\s+)*['"]?[\w$#.]+/([^\s@/'"]+)@|\bjdbc:oracle:(?:thin|oci):[\w$#.]+/([^\s@/]+)@)re",
      {.needs = {"sqlplus", "jdbc:oracle:"}}},
     check_password_value,
     kSyntaxConfidence},
    // Mail clients' files (msmtprc, fetchmailrc, muttrc-like) give the
    // password after blanks, on a line of its own or after the user.
    {"config_password_line",
     kSecretOther,
     {R"re((?im)^[ \t]*(?:password|passwd|passphrase)[ \t]+(?:"([^"\n]{1,128})"|'([^'\n]{1,128})'|([^\s"'#=:][^\s"']*))[ \t]*$|\buser(?:name)?[ \t]+"[^"\n]+"[ \t]+(?:password|pass)[ \t]+"([^"\n]{1,128})")re",
      {.needs = {"pass"}, .within_line = true, .starts = {"user"}, .starts_or_line_start = true}},
     check_password_value,
     kSyntaxConfidence},
    // HTTP schemes other than Bearer that carry a key: "Token", "Bot",
    // "ApiKey", "Key".
    {"authorization_token",
     kApiKey,
     {R"re((?i)\bauthorization\s*:\s*(?:token|bot|apikey|api-key|key)\s+([A-Za-z0-9._~+/\-]{16,}=*))re",
      {.needs = {"authorization"}}},
     check_token_value,
     kSyntaxConfidence},
    // A Terraform variable that names a secret, with a default value.
    {"terraform_secret_default",
     kSecretOther,
     {"(?i)\\bvariable\\s+\"[^\"\\n]*(?:" FENX_SECRET_NAME "|_pat)"
      "[^\"\\n]*\"\\s*\\{[^}]{0,300}?\\bdefault\\s*=\\s*\"([^\"\\n]{8,256})\"",
      {.needs = {"variable"}}},
     check_secret_value,
     kSyntaxConfidence},
    // NetworkManager's and iwd's files give the pre-shared key unquoted.
    {"wifi_psk",
     kSecretOther,
     {R"re((?im)^[ \t]*(?:psk|passphrase)[ \t]*=[ \t]*([^\s"'$%{][^\s"']{7,62})[ \t]*$)re",
      {.needs = {"psk", "passphrase"}}},
     check_password_value,
     kSyntaxConfidence},
    // Connection strings of Azure storage and service buses, and the
    // signature of a shared access URL.
    {"azure_storage_key",
     kApiKey,
     {R"re((?i)\b(?:AccountKey|SharedAccessKey)\s*=\s*([A-Za-z0-9+/]{20,}={0,2})|[?&]sig=([A-Za-z0-9%+/]{30,}(?:=|%3[Dd])*))re",
      {.needs = {"AccountKey", "SharedAccessKey", "sig="}}},
     check_token_value,
     kSyntaxConfidence},
    // Okta's API token header.
    {"okta_token",
     kApiKey,
     {R"re(\bSSWS[ \t]+([A-Za-z0-9_-]{30,}))re", {.needs = {"SSWS"}, .within_line = true}},
     check_token_value,
     kSyntaxConfidence},
    // A key word that ends a name, its words joined as programs and
    // property files join them (API_KEY, api-key, stripe.api.key), with the
    // suffixes frameworks add (secret_key_base, api_key_value), a type
    // written before the value (Rust's `: &str =`), any separator, and any
    // quote, typographic ones included.
    {"secret_assignment",
     kApiKey,
     {"(?i)(?:secret[_.-]?key|secret|token|credentials?|api[_.-]?key|apikey|access[_.-]?key|account[_.-]?key|"
      "private[_.-]?key|app[_.-]?key|sdk[_.-]key|client[_.-]key|_pat|"
      "signing[_.-]?key|encryption[_.-]?key|master[_.-]?key|auth[_.-]?key|license[_.-]?key|salt)"
      "(?:[_.-]?(?:base|value|b64|base64|hex|string|str|data|text))?[\"'\u2019\u201d\u00bb]?"
      "(?:[ \\t]*:[ \\t]*&?(?:'static[ \\t]+)?(?:str|String|string))?[ \\t]*"
      "(?:=>|:=|[:=\uff1a])[ \\t]*@?" FENX_OPEN_QUOTE "?([A-Za-z0-9+/=_.~!@#$%^&*?\\-]{12,})",
      {.needs = {"secret",     "token",      "credential", "apikey",        "api_key",
                 "api-key",    "_key",       "-key",       "privatekey",    "accesskey",
                 "accountkey", "signingkey", "masterkey",  "encryptionkey", "licensekey",
                 "salt",       "authkey",    "appkey",     "_pat",          ".key"},
       .within_line = true,
       .starts = {"secret", "token", "credential", "api", "access", "account", "private", "app", "sdk",
                  "client", "_pat", "signing", "encryption", "master", "auth", "license", "salt"}}},
     check_assigned_token,
     kSyntaxConfidence},
    // Password key words with typographic quotes around the name or the
    // value, or the full-width colon.
    {"password_assignment",
     kSecretOther,
     {"(?i)(?:passwd|password|passphrase|pwd|pass)[\"'\u2019\u201d\u00bb]?[ \\t]*(?:=>|:=|[:=\uff1a])[ "
      "\\t]*"
      "(?:(?:\u2018|\u2019|\u201a)([^\u2018\u2019\\n]{1,256})(?:\u2019|\u2018)|"
      "(?:\u201c|\u201d|\u201e)([^\u201c\u201d\\n]{1,256})(?:\u201d|\u201c)|\u00ab[ "
      "\u00a0]?([^\u00bb\\n]{1,256}?)[ "
      "\u00a0]?\u00bb)",
      {.needs = {"pass", "pwd"}, .within_line = true}},
     check_password_value,
     kSyntaxConfidence},
    // "the wifi password is BlueOcean42!", "Le mot de passe du routeur est :
    // …", "Пароль от почты: …", "パスワードは … です", "wifi password Qw7…".
    {"password_in_prose",
     kSecretOther,
     {FENX_PROSE_PASSWORD(FENX_PASSWORD_WORDS_LATIN),
      {.needs = {FENX_PASSWORD_GATE_LATIN}, .within_line = true, .starts = {FENX_PASSWORD_STARTS_LATIN}}},
     check_prose_password,
     kProseConfidence},
    {"password_in_prose",
     kSecretOther,
     {FENX_PROSE_PASSWORD(FENX_PASSWORD_WORDS_OTHER),
      {.needs = {FENX_PASSWORD_GATE_OTHER}, .within_line = true, .starts = {FENX_PASSWORD_STARTS_OTHER}}},
     check_prose_password,
     kProseConfidence},
    // "Clé API : …", "API-Schlüssel: …", "APIキー: …", "Токен: …".
    {"key_in_prose",
     kApiKey,
     {"(?i)(?:cl(?-i:[e\u00e9]) (?:d')?api|api[- ]schl\u00fcssel|api[- ]key|clave (?:de )?(?:la "
      ")?api|chave "
      "(?:da |de )?api|"
      "klucz api|chiave api|api[- "
      "]sleutel|(?-i:[\u0422\u0442]\u043e\u043a\u0435\u043d|\u0422\u041e\u041a\u0415\u041d)|"
      "api ?\u30ad\u30fc|api ?\u5bc6\u94a5|api ?\ud0a4|access token|auth token)"
      "[ \\t]*[:=\uff1a][ \\t]*" FENX_OPEN_QUOTE "?([A-Za-z0-9+/=_.\\-]{16,})",
      {.needs = {"l\u00e9 api",
                 "le api",
                 "d'api",
                 "api-schl",
                 "api schl",
                 "api key",
                 "api-key",
                 "de api",
                 "la api",
                 "da api",
                 "z api",
                 "e api",
                 "sleutel",
                 "\u30ad\u30fc",
                 "\u5bc6\u94a5",
                 "\ud0a4",
                 "\u043e\u043a\u0435\u043d",
                 "\u041e\u041a\u0415\u041d",
                 "access token",
                 "auth token"},
       .within_line = true,
       .starts = {"cle", "cl\u00e9", "api", "clave", "chave", "klucz api", "chiave api",
                  "\u0422\u043e\u043a\u0435\u043d", "\u0442\u043e\u043a\u0435\u043d",
                  "\u0422\u041e\u041a\u0415\u041d", "access token", "auth token"}}},
     check_token_value,
     kProseConfidence},
};

#undef FENX_SECRET_NAME
#undef FENX_OPEN_QUOTE
#undef FENX_PASSWORD_WORDS_LATIN
#undef FENX_PASSWORD_WORDS_OTHER
#undef FENX_PASSWORD_GATE_LATIN
#undef FENX_PASSWORD_GATE_OTHER
#undef FENX_PASSWORD_STARTS_LATIN
#undef FENX_PASSWORD_STARTS_OTHER
#undef FENX_PROSE_PASSWORD
#undef FENX_COPULA

}  // namespace

const std::vector<ContextSecretDetector>& GRAMMAR_SECRET_DETECTORS() {
  static const std::vector<ContextSecretDetector> rows = [] {
    std::vector<ContextSecretDetector> compiled;
    for (const ContextRow& row : kRows) compiled.push_back(compile_context_row(row));
    return compiled;
  }();
  return rows;
}

std::vector<const GatedPattern*> grammar_secret_gated_patterns() {
  std::vector<const GatedPattern*> rows;
  for (const ContextRow& row : kRows) rows.push_back(&row.pattern);
  return rows;
}

}  // namespace fenx
