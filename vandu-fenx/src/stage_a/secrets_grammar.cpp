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
  // code that fetches the secret; "password= host=db" leaves the password
  // empty and the next pair is not it.
  return looks_like_spoken_password(v) && !is_command_option(v) && !v.starts_with("/") &&
         v.find_first_of("([{") == std::string_view::npos && !is_marked_as_example(text, value) &&
         !is_next_assignment(text, value);
}

// Letters (a word's worth, not a version's "v"), a digit and a joining
// sign.
bool is_ascii_digit_and_joined(std::string_view v) {
  constexpr std::string_view kJoiners = "!#$%&*+=?@^~_.-";
  constexpr std::ptrdiff_t kMinLetters = 4;
  const bool digit = std::any_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
  const auto letters = std::count_if(v.begin(), v.end(),
                                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
  return digit && letters >= kMinLetters && v.find_first_of(kJoiners) != std::string_view::npos;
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
  // Words joined with a digit and a sign ("sunny-ocean.3480") are how
  // generators and people make passwords; a sentence's next word is not.
  return (lower && upper && digit_or_symbol) || is_ascii_digit_and_joined(v);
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
                                             "\u05d4\u05d9\u05d0",
                                             "\u05d4\u05d5\u05d0",
                                             "\u0647\u0648",
                                             "c'est",
                                             "c\u2019est",
                                             "jest",
                                             "ay",
                                             "ialah",
                                             "yaitu",
                                             "ir",
                                             "yra",
                                             "\u00ebsht\u00eb",
                                             "hija",
                                             "ni",
                                             "\u0435",
                                             "\u0458\u0435"};
// What ends the text before a value that a colon, an equals sign or a
// particle joins to its key word.
constexpr std::string_view kJoinMarks[] = {":",
                                           "=",
                                           "\uff1a",
                                           "\uff1d",
                                           "\u662f",
                                           "\u306f",
                                           "\ub294",
                                           "\uc740",
                                           "\u4e3a",
                                           "\u70ba",
                                           "\u0e04\u0e37\u0e2d"};
constexpr std::string_view kOpenQuotes[] = {"\"",     "'",      "`",      "\u2018", "\u2019", "\u201a",
                                            "\u201c", "\u201d", "\u201e", "\u00ab", "\u300c"};

bool equals_caseless(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// Whether the prose pattern reached the value through a join (a colon, an
// equals sign, a particle, a copula or an opening quote) rather than as the
// sentence's last word.
bool follows_a_join(std::string_view text, size_t at) {
  std::string_view before = text.substr(0, at);
  auto drop_blanks = [&] {
    while (!before.empty() && (before.back() == ' ' || before.back() == '\t' || before.ends_with("\u00a0")))
      before.remove_suffix(before.back() == ' ' || before.back() == '\t' ? 1 : 2);
  };
  drop_blanks();
  for (std::string_view quote : kOpenQuotes) {
    if (before.ends_with(quote)) return true;
  }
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

bool check_token_value(std::string_view text, Span value) {
  return looks_like_token_value(value.of(text)) && !is_marked_as_example(text, value);
}

bool check_assigned_token(std::string_view text, Span value) {
  return check_token_value(text, value) && !is_in_colon_joined_name(text, value);
}

// A password given to a program or a call: a password's shape, and not an
// option, a path or a variable that holds it.
bool check_argument_password(std::string_view text, Span value) {
  std::string_view v = value.of(text);
  return looks_like_password(v) && !is_placeholder_value(v) && !is_key_word_value(v) &&
         !is_command_option(v) && v.find_first_of("/~$", 0) != 0;
}

// A value in a sentence that the words before it call a token or a key:
// the strict shape of a generated value.
bool check_spoken_token(std::string_view text, Span value) {
  std::string_view v = value.of(text);
  while (!v.empty() && (v.back() == '.' || v.back() == ',')) v.remove_suffix(1);
  return looks_like_token_value(v) && !is_hex_digest(v);
}

// A one-time-password seed: Base32 long enough to be one.
bool check_otp_seed(std::string_view text, Span value) {
  constexpr size_t kMinSeedChars = 16;
  std::string_view v = value.of(text);
  return v.size() >= kMinSeedChars && !is_placeholder_value(v);
}

// An app password as its service prints it: four groups of four letters,
// not a run of mask letters.
bool check_app_password(std::string_view text, Span value) { return !is_placeholder_value(value.of(text)); }

// A recovery phrase has as many words as its checksum allows: 12, 15, 18,
// 21 or 24. A line break right between two letters may part two words
// (a wrap at a blank that the extraction dropped) or cut one (a wrap at
// the page's edge): either count will do.
bool check_seed_phrase(std::string_view text, Span value) {
  constexpr size_t kMinWords = 12;
  constexpr size_t kMaxWords = 24;
  constexpr size_t kWordsPerChecksum = 3;
  std::string_view v = value.of(text);
  auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
  size_t words = 0;
  size_t cuts = 0;
  bool in_word = false;
  for (size_t i = 0; i < v.size(); ++i) {
    words += letter(v[i]) && !in_word ? 1 : 0;
    if (v[i] == '\n' && i > 0 && i + 1 < v.size() && (letter(v[i - 1]) || v[i - 1] == '\r') &&
        letter(v[i + 1]))
      ++cuts;
    in_word = letter(v[i]);
  }
  for (size_t count = words - std::min(words, cuts); count <= words; ++count) {
    if (count % kWordsPerChecksum == 0 && count >= kMinWords && count <= kMaxWords) return true;
  }
  return false;
}

// A password or a key: either shape will do where the syntax says a secret
// stands here.
bool check_secret_value(std::string_view text, Span value) {
  return check_password_value(text, value) || check_token_value(text, value);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The bytes a spoken password is written in: printable ASCII but the
// blank, the quotes and the backtick.
bool is_spoken_value_byte(char c) { return c >= '\x21' && c <= '\x7e' && c != '"' && c != '\'' && c != '`'; }

// The length of "is" or "was" (any case) at `at`, or 0.
size_t copula_at(std::string_view text, size_t at) {
  auto lower = [&](size_t i) { return static_cast<char>(text[i] | 0x20); };
  if (at + 2 <= text.size() && lower(at) == 'i' && lower(at + 1) == 's') return 2;
  if (at + 3 <= text.size() && lower(at) == 'w' && lower(at + 1) == 'a' && lower(at + 2) == 's') return 3;
  return 0;
}

// "X is the password": a match is an opening quote (four bytes at most), a
// value of 64 characters at most and a closing quote (three bytes), then
// the blanks before an "is" or "was" with a blank after it, and it starts
// after white space, a quote or the start of its line, none of which is a
// value byte. Each such place before each such word, once.
std::vector<size_t> places_before_is_or_was(std::string_view lines) {
  constexpr size_t kMostBefore = 72;
  std::vector<size_t> places;
  size_t listed = 0;  // places before this were looked at
  for (size_t blank = 0; blank + 1 < lines.size(); ++blank) {
    if (!is_blank(lines[blank])) continue;
    const size_t word = copula_at(lines, blank + 1);
    if (word == 0 || blank + 1 + word >= lines.size() || !is_blank(lines[blank + 1 + word])) continue;
    size_t end = blank;
    while (end > listed && is_blank(lines[end - 1])) --end;
    for (size_t at = std::max(listed, end > kMostBefore ? end - kMostBefore : 0); at < end; ++at) {
      if (at == 0 || !is_spoken_value_byte(lines[at - 1])) places.push_back(at);
    }
    listed = std::max(listed, end);
  }
  return places;
}

bool is_ascii_word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The places of a shell's "${NAME:-default}" where a default can follow:
// the name ([A-Za-z0-9_.-] alone, as the secret names are written) must end
// at a colon or an equals sign, or hold the hyphen that starts its default.
// "${HOME}" and "${var}" are most of the places in a script. The other
// places start the row's other branches and are all kept.
//
// Linear: the bytes of each name are walked once, and no name holds the
// "$" of the next place.
void keep_env_defaults_with_a_sign(std::string_view text, std::vector<size_t>& places) {
  auto name_byte = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
  };
  size_t kept = 0;
  for (size_t place : places) {
    bool keep = true;
    if (text.substr(place, 2) == "${") {
      bool hyphen = false;
      size_t i = place + 2;
      for (; i < text.size() && name_byte(text[i]); ++i) hyphen = hyphen || text[i] == '-';
      keep = hyphen || (i < text.size() && (text[i] == ':' || text[i] == '='));
    }
    if (keep) places[kept++] = place;
  }
  places.resize(kept);
}

// A password or key that a sentence gives after its key word: the row's
// value is six spoken value bytes or more, on the key word's line and
// after the word (after all its ASCII word characters, as a word boundary
// or a blank ends the word before the value). A place whose line holds no
// such run after it starts no match; on a text of key words without
// values, or of words in other scripts, most places are such.
//
// Linear: each line's last run is looked for once, back from its end to
// its first place, and a run of word characters is walked once for all
// the places inside it.
void keep_places_before_a_value(std::string_view text, std::vector<size_t>& places) {
  constexpr size_t kMinValue = 6;
  constexpr size_t kNone = std::string_view::npos;
  size_t line_end = 0;      // the line of the places looked at so far: [.., line_end)
  size_t last_run = kNone;  // where its last run of kMinValue value bytes starts, if after them
  size_t word_end = 0;      // the end of the last run of word characters walked
  bool on_a_line = false;
  size_t kept = 0;
  for (size_t place : places) {
    if (!on_a_line || place > line_end) {
      on_a_line = true;
      line_end = text.find('\n', place);
      if (line_end == kNone) line_end = text.size();
      last_run = kNone;
      size_t run = 0;
      for (size_t i = line_end; i > place; --i) {
        run = is_spoken_value_byte(text[i - 1]) ? run + 1 : 0;
        if (run == kMinValue) {
          last_run = i - 1;
          break;
        }
      }
    }
    if (place >= word_end) {
      word_end = place;
      while (word_end < line_end && is_ascii_word_byte(text[word_end])) ++word_end;
    }
    const size_t after_word = std::max(word_end, place + 1);
    if (last_run != kNone && last_run >= after_word) places[kept++] = place;
  }
  places.resize(kept);
}

// The key words that name a secret, as the last part of a name
// ("SmtpPassword", "db.password", "secret_key_base").
//
// The word lists here are factored by their first letters, a group a line:
// the engine reads a letter once for all the words it starts, where a plain
// list tries each word in turn at every place. Only the words of one group
// can match at one place, and within a group they keep their order, so a
// factored list matches as the plain one does.
#define FENX_SECRET_NAME                                              \
  "(?:p(?:ass(?:w(?:ord|d)|phrase)|wd|rivate[_-]?key|sk)|"            \
  "s(?:e(?:cret|rv(?:er|ice)[_-]?key)|dk[_-]key|igning[_-]?key)|"     \
  "token|"                                                            \
  "a(?:p(?:i[_-]?key|p[_-]key)|cc(?:ess|ount)[_-]?key|dmin[_-]?key)|" \
  "credentials?|"                                                     \
  "root[_-]?key|"                                                     \
  "w(?:rite|ebhook)[_-]?key|"                                         \
  "ma(?:ster|nagement)[_-]?key|"                                      \
  "in(?:gest|sert)[_-]?key|"                                          \
  "deploy[_-]?key|"                                                   \
  "hmac[_-]?key|"                                                     \
  "license[_-]?key|"                                                  \
  "[_.-]pat|(?-i:[a-z]Pat))"

// Quotes people and word processors put around a value.
#define FENX_OPEN_QUOTE "(?:\"|'|`|\u2018|\u2019|\u201a|\u201c|\u201d|\u201e|\u00ab[ \u00a0]?|\u300c)"

// A password in a sentence: the key word in many languages, a few words of
// what it is for, then "is", a colon or the language's own copula, and the
// value. Words outside ASCII are matched with the case written out, so
// that their gate literals find every form the pattern takes. Other
// languages' words take their endings; the English plural names a list of
// passwords, not the one that follows. Latin-script words and the words of
// other scripts are rows of their own, each with its own gate literals.
#define FENX_PASSWORD_WORDS_LATIN                                             \
  "(?:\\b(?:"                                                                 \
  "p(?:ass(?:word(?!s\\b)|wort|ord|code(?!s\\b))|arola|asahitza|arool|wd|w)|" \
  "k(?:ennwort|ata (?:sandi|laluan))|"                                        \
  "m(?:ot de passe|dp)|(?-i:[Mm]\u1eadt (?:kh\u1ea9u|m\u00e3))|"              \
  "c(?:ontras(?:e\u00f1a|ena|enya|inal)|lave|yfrinair)|"                      \
  "s(?:enha|a(?:lasana|ndi)|ifre)|(?-i:[Ss]lapta\u017eodis)|"                 \
  "w(?:a(?:chtwoord|gwoord)|ifi key)|"                                        \
  "l(?:\u00f6senord|o(?:senord|zinka)|ykilor\u00f0)|"                         \
  "adgangskode|"                                                              \
  "h(?:eslo|aslo)|(?-i:[Hh]as\u0142o|HAS\u0141O)|"                            \
  "(?-i:[\u015e\u015f]ifre|\u015e\u0130FRE)|"                                 \
  "jelsz(?:\u00f3|o)|"                                                        \
  "geslo|"                                                                    \
  "nenosiri|"                                                                 \
  "fjal\u00ebkalim"                                                           \
  ")\\w{0,3}\\b)"
#define FENX_PASSWORD_GATE_LATIN                                                                         \
  "pass", "kennwort", "contrase", "senha", "wachtwoord", "senord", "adgangskode", "salasana", "heslo",   \
      "has\u0142o", "haslo", "HAS\u0141O", "parola", "ifre", "\u0130FRE", "jelsz", "kh\u1ea9u", "kata ", \
      "lozinka", "clave", "lapta\u017eodis", "pwd", "pw", "wifi key", "sandi", "mdp", "contrasinal",     \
      "pasahitza", "wagwoord", "geslo", "parool", "lykilor", "nenosiri", "fjal", "cyfrinair",            \
      "m\u1eadt m\u00e3"
// The literals every Latin-script key word above starts with (non-ASCII
// letters written in both cases where the pattern compares without case).
#define FENX_PASSWORD_STARTS_LATIN                                                                           \
  "passw", "passord", "passcode", "kennwort", "mot de passe", "contras", "senha", "wachtwoord",              \
      "l\u00f6senord", "l\u00d6senord", "losenord", "adgangskode", "salasana", "heslo", "haslo",             \
      "has\u0142o", "HAS\u0141O", "parola", "\u015fifre", "\u015eifre", "\u015e\u0130FRE", "sifre", "jelsz", \
      "m\u1eadt ", "kata ", "lozinka", "clave", "slapta\u017eodis", "pw", "wifi key", "sandi", "mdp",        \
      "pasahitza", "wagwoord", "geslo", "parool", "lykilor", "nenosiri", "fjal", "cyfrinair"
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
// Scripts whose vowel signs not every engine counts as word characters
// stand outside word boundaries, as CJK does.
#define FENX_PASSWORD_WORDS_MORE                                                                             \
  "(?-i:\u09aa\u09be\u09b8\u0993(?:\u09af\u09bc|\u09df)\u09be\u09b0\u09cd\u09a1|"                            \
  "\u0b95\u0b9f\u0bb5\u0bc1\u0b9a\u0bcd\u0b9a\u0bca\u0bb2\u0bcd|\u0c2a\u0c3e\u0c38\u0c4d\u200c?"             \
  "\u0c35\u0c30\u0c4d\u0c21|"                                                                                \
  "\u0aaa\u0abe\u0ab8\u0ab5\u0ab0\u0acd\u0aa1|\u0a2a\u0a3e\u0a38\u0a35\u0a30\u0a21|\u067e\u0627\u0633 "      \
  "\u0648\u0631\u0688|"                                                                                      \
  "\u10de\u10d0\u10e0\u10dd\u10da\u10d8|[\u0533\u0563]\u0561\u0572\u057f\u0576\u0561\u0562\u0561\u057c|"     \
  "\ud328\uc2a4\uc6cc\ub4dc|"                                                                                \
  "\u0e1e\u0e32\u0e2a\u0e40\u0e27\u0e34\u0e23\u0e4c\u0e14|\u53e3\u4ee4|\u30d1\u30b9\u30b3\u30fc\u30c9|"      \
  "\u1796\u17b6\u1780\u17d2\u1799\u179f\u1798\u17d2\u1784\u17b6\u178f\u17cb|"                                \
  "\u1005\u1000\u102c\u1038\u101d\u103e\u1000\u103a|"                                                        \
  "\u0ea5\u0eb0\u0eab\u0eb1\u0e94\u0e9c\u0ec8\u0eb2\u0e99|\u0db8\u0dd4\u0dbb\u0db4\u0daf\u0dba|"             \
  "\u12e8\u12ed\u1208\u134d \u1243\u120d|"                                                                   \
  "[\u049a\u049b]\u04b1\u043f\u0438\u044f \u0441\u04e9\u0437|[\u041d\u043d]\u0443\u0443\u0446 \u04af\u0433|" \
  "[\u03a3\u03c3]\u03c5\u03bd\u03b8\u03b7\u03bc\u03b1\u03c4\u03b9\u03ba|\u05e1\u05e1\u05de[\u05d4\u05d0]|"   \
  "\u0631\u0645\u0632 \u0627\u0644\u0645\u0631\u0648\u0631)"
// The literals every key word of the scripts above starts with, each
// letter of two cases in both.
#define FENX_PASSWORD_STARTS_MORE                                                                           \
  "\u09aa\u09be\u09b8\u0993", "\u0b95\u0b9f\u0bb5\u0bc1", "\u0c2a\u0c3e\u0c38\u0c4d", "\u0aaa\u0abe\u0ab8", \
      "\u0a2a\u0a3e\u0a38", "\u067e\u0627\u0633 \u0648", "\u10de\u10d0\u10e0\u10dd\u10da",                  \
      "\u0533\u0561\u0572\u057f", "\u0563\u0561\u0572\u057f", "\ud328\uc2a4\uc6cc\ub4dc",                   \
      "\u0e1e\u0e32\u0e2a\u0e40\u0e27", "\u53e3\u4ee4", "\u30d1\u30b9\u30b3",                               \
      "\u1796\u17b6\u1780\u17d2\u1799", "\u1005\u1000\u102c\u1038", "\u0ea5\u0eb0\u0eab\u0eb1\u0e94",       \
      "\u0db8\u0dd4\u0dbb\u0db4", "\u12e8\u12ed\u1208\u134d", "\u049a\u04b1\u043f\u0438",                   \
      "\u049b\u04b1\u043f\u0438", "\u041d\u0443\u0443\u0446", "\u043d\u0443\u0443\u0446",                   \
      "\u03a3\u03c5\u03bd\u03b8", "\u03c3\u03c5\u03bd\u03b8", "\u05e1\u05e1\u05de",                         \
      "\u0631\u0645\u0632 \u0627\u0644"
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
#define FENX_PASSWORD_GATE_MORE                                                                             \
  "\u09aa\u09be\u09b8\u0993", "\u0b95\u0b9f\u0bb5\u0bc1", "\u0c2a\u0c3e\u0c38\u0c4d", "\u0aaa\u0abe\u0ab8", \
      "\u0a2a\u0a3e\u0a38", "\u067e\u0627\u0633 \u0648", "\u10de\u10d0\u10e0\u10dd\u10da",                  \
      "\u0561\u0572\u057f\u0576", "\ud328\uc2a4\uc6cc\ub4dc", "\u0e1e\u0e32\u0e2a\u0e40\u0e27",             \
      "\u53e3\u4ee4", "\u30d1\u30b9\u30b3", "\u1796\u17b6\u1780\u17d2\u1799", "\u1005\u1000\u102c\u1038",   \
      "\u0ea5\u0eb0\u0eab\u0eb1\u0e94", "\u0db8\u0dd4\u0dbb\u0db4", "\u12e8\u12ed\u1208\u134d",             \
      "\u04b1\u043f\u0438\u044f", "\u0443\u0443\u0446 \u04af", "\u03c5\u03bd\u03b8\u03b7\u03bc",            \
      "\u05e1\u05e1\u05de", "\u0631\u0645\u0632 \u0627\u0644"

// More key words written in Latin script, in a row of their own: a
// passphrase, the Portuguese and Latvian words, the German words for a
// wireless network's key.
#define FENX_PASSWORD_WORDS_LATIN_MORE                                                                       \
  "(?:\\b(?:passphrase(?!s\\b)|pass phrase|palavra[- ]passe|parole|(?:wlan|wifi|wpa|netzwerk)-?(?-i:[Ss]chl" \
  "\u00fcssel|SCHL\u00dcSSEL)|wpa2?[- ]key|cl(?-i:\u00e9) wi-?fi|kalmar sirri)\\w{0,3}\\b)"
#define FENX_PASSWORD_GATE_LATIN_MORE                                                                       \
  "passphrase", "pass phrase", "palavra", "parole", "chl\u00fcssel", "CHL\u00dcSSEL", "wpa key", "wpa-key", \
      "wpa2 key", "wpa2-key", "cl\u00e9 wi", "kalmar sirri"
#define FENX_PASSWORD_STARTS_LATIN_MORE \
  "passphrase", "pass phrase", "palavra", "parole", "wlan", "wifi", "wpa", "netzwerk", "cl\u00e9 wi", "kalmar"

// A password in a sentence: the key word, then either a few words of what
// it is for, "is", a colon, an equals sign or the particle of Chinese,
// Japanese or Korean, and the value; or at most four words and the value as
// the sentence's last word ("wifi password Qw7rT9xLm2"; a PDF's text may
// close a right-to-left run of the key word with U+202C instead of a
// blank, and give the other script's words in visual order). One search tries
// both; the check tells them apart. The bare form's runs are possessive: a
// word is taken whole or not at all. Every join begins with a blank, a sign
// or a particle's first character, so the lazy run before it tries the
// joins only where one of those stands (a look-ahead that changes no match).
#define FENX_PROSE_PASSWORD(words)                                                                \
  "(?i)(?<![:/@])" words                                                                          \
  "(?![@/])"                                                                                      \
  "(?:(?:[^\\n:\uff1a\uff1d=.!?+%*#@$&^~|]{0,40}?)"                                               \
  "(?=[ \\t:=\uff1a\uff1d\u662f\u306f\ub294\uc740\u4e3a\u70ba\u0e04])"                            \
  "(?:[ \\t]+" FENX_COPULA                                                                        \
  "(?:[ \\t]*[:\uff1a])?[ \\t]+|[ \\t]*[:=\uff1a\uff1d][ \\t]*|[ "                                \
  "\\t]*(?:\u662f|\u306f|\ub294|\uc740|\u4e3a|\u70ba|\u0e04\u0e37\u0e2d)[ \\t]*)" FENX_OPEN_QUOTE \
  "?([\\x21\\x23-\\x26\\x28-\\x5f\\x61-\\x7e]{6,64})|"                                            \
  "(?:[ \\t]+[^\\s:\uff1a\uff1d=.!?]{1,24}+){0,4}?(?:[ \\t]+|\u202c[ \\t]*)" FENX_OPEN_QUOTE      \
  "?([\\x21\\x23-\\x26\\x28\\x2a\\x2b\\x2d-\\x3a\\x3c-\\x5f\\x61-\\x7e]{8,64}+)"                  \
  "(?=[\"'\u201c\u201d\u2018\u2019\u00bb\u300d]?(?:\\s|$|[,;)])))"

// "is" and its kin; a colon may follow them ("est :").
#define FENX_COPULA                                                                                        \
  "(?:is|was|will be|is now|est|es|era|\u00e9|\u00e8|ist|lautet|war|to|je|\u00e4r|er|on|l\u00e0|este|"     \
  "\u0939\u0948|\u05d4\u05d9\u05d0|\u05d4\u05d5\u05d0|\u0647\u0648|c['\u2019]est|jest|ay|ialah|yaitu|"     \
  "\u03b5\u03af\u03bd\u03b1\u03b9|"                                                                        \
  "\u0647\u064a|adalah|\u044d\u0442\u043e|\u0435\u0441\u0442\u044c|ir|yra|\u00ebsht\u00eb|hija|ni|\u0435|" \
  "\u0458\u0435|—|-)"

// What follows a secret's name in an assignment: a framework's suffix, a
// closing quote and an index's bracket (`config['SECRET_KEY'] =`), a type,
// the sign, and the value, past the "base64:" that some frameworks write
// before a key.
#define FENX_ASSIGNED_VALUE                                                                   \
  "(?:[_.-]?(?:base|value|b64|base64|hex|string|str|data|text))?[\"'\u2019\u201d\u00bb]?\\]?" \
  "(?:[ \\t]*:[ \\t]*&?(?:'static[ \\t]+)?(?:str|String|string))?[ \\t]*"                     \
  "(?:=>|:=|[:=\uff1a\uff1d])[ \\t]*@?" FENX_OPEN_QUOTE "?(?:base64:)?([A-Za-z0-9+/=_.~!@#$%^&*?\\-]{12,})"

constexpr ContextRow kRows[] = {
    // <password>…</password>, <db:Password>…</db:Password>, <apiKey>…</apiKey>
    {"xml_secret",
     kSecretOther,
     {"(?i)<(?:[\\w.-]+:)?[\\w.-]*" FENX_SECRET_NAME ">[ \\t]*([^<\\s][^<\\n]{0,255}?)[ \\t]*</",
      {.needs = {"password>", "passwd>", "pwd>", "secret>", "token>", "key>", "credential>", "credentials>",
                 "passphrase>", "psk>", "pat>"},
       .within_line = true}},
     check_secret_value,
     kSyntaxConfidence},
    // <add key="SmtpPassword" value="…"/>, <property name="db.password" value="…"/>
    {"xml_secret",
     kSecretOther,
     {"(?i)\\b(?:key|name)\\s*=\\s*[\"'][^\"'\\n]{0,64}?" FENX_SECRET_NAME
      "[\"']\\s+value\\s*=\\s*(?:\"([^\"\\n]{1,256})\"|'([^'\\n]{1,256})')",
      // The name's last word and its closing quote: every name ends in one.
      {.needs = {"password\"",   "passwd\"",      "pwd\"",        "secret\"", "token\"",     "key\"",
                 "credential\"", "credentials\"", "passphrase\"", "psk\"",    "password'",   "passwd'",
                 "pwd'",         "secret'",       "token'",       "key'",     "credential'", "credentials'",
                 "passphrase'",  "psk'",          "pat\"",        "pat'"},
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
               "pat\">",      "pat'>",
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
    // password after blanks, on a line of its own or after the user; so do
    // the directives of server configurations (Apache's
    // AuthLDAPBindPassword, nginx-like "password …;") and Gradle's and
    // Ruby's calls without parentheses (`storePassword 'x'`), whose names
    // end in the key word.
    {"config_password_line",
     kSecretOther,
     {R"re((?im)^[ \t]*(?:[a-z][\w.-]*?)?(?:password|passwd|passphrase|bindpw|rootpw|requirepass|masterauth)[ \t]+(?:"([^"\n]{1,128})"|'([^'\n]{1,128})'|([^\s"'#=:;][^\s"';]*))[ \t]*;?[ \t]*$|\buser(?:name)?[ \t]+"[^"\n]+"[ \t]+(?:password|pass)[ \t]+"([^"\n]{1,128})"|^[ \t]*olc(?:Db)?RootPW[ \t]*:[ \t]*(\S+)[ \t]*$)re",
      // Each key word, and "pass" before the blank that follows it.
      {.needs = {"password", "passwd", "passphrase", "pass ", "pass\t", "bindpw", "rootpw", "masterauth"},
       .within_line = true,
       .starts = {"user"},
       .starts_or_line_start = true}},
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
     {"(?i)(?:secret[_.-]?key|secret|token|credentials?|api[_.-]?key|apikey|access[_.-]?key|account[_"
      ".-]?key|private[_.-]?key|app[_.-]?key|sdk[_.-]key|client[_.-]key|[_.-]pat|(?-i:(?<=[a-z])Pat)|"
      "signing[_.-]?key|encryption[_.-]?key|master[_.-]?key|auth[_.-]?key|license[_.-]?key|"
      "salt)" FENX_ASSIGNED_VALUE,
      {.needs = {"secret",    "token",         "credential", "apikey",    "api_key",    "api-key",
                 "_key",      "-key",          "privatekey", "accesskey", "accountkey", "signingkey",
                 "masterkey", "encryptionkey", "licensekey", "salt",      "authkey",    "appkey",
                 "_pat",      ".key",          ".pat",       "-pat",      "pat=",       "pat:",
                 "pat :",     "pat\"",         "pat'"},
       .within_line = true,
       .starts = {"secret",  "token",      "credential", "api",  "access",  "account", "private",
                  "app",     "sdk",        "client",     "_pat", ".pat",    "-pat",    "pat",
                  "signing", "encryption", "master",     "auth", "license", "salt"}}},
     check_assigned_token,
     kSyntaxConfidence},
    // The same with the key of a role or a use ("ADMIN_KEY", "deployKey",
    // "hmac.key", "DD_APPLICATION_KEY", "Ocp-Apim-Subscription-Key"): those
    // words begin much ordinary text, so the pattern is
    // tried where "key" or its separator starts and looks back for them.
    {"secret_assignment",
     kApiKey,
     {"(?i)(?<=admin|root|server|service|write|management|mgmt|ingest|insert|deploy|webhook|hmac|session|"
      "application|consumer|subscription|integration|shared|merchant)"
      "[_.-]?key" FENX_ASSIGNED_VALUE,
      {.needs = {"_key",          "-key",           ".key",        "adminkey",        "rootkey",
                 "serverkey",     "servicekey",     "writekey",    "mgmtkey",         "ingestkey",
                 "insertkey",     "deploykey",      "webhookkey",  "hmackey",         "sessionkey",
                 "managementkey", "applicationkey", "consumerkey", "subscriptionkey", "integrationkey",
                 "sharedkey",     "merchantkey"},
       .starts = {"key", "_key", ".key", "-key"}}},
     check_assigned_token,
     kSyntaxConfidence},
    // An environment variable named for the key of a service ("SENDGRID_KEY",
    // "PUSHER_APP_KEY"): tried where "_KEY" starts and looking back for a
    // capital or a digit. A name that says the key is public (a site key of
    // a captcha is put in web pages), or a key's
    // fingerprint (GPG_KEY), is not one.
    {"secret_assignment",
     kApiKey,
     {"(?i)(?-i:(?<=[A-Z0-9])(?<!PUBLIC)(?<!PUBLISHABLE)(?<!PUB)(?<!SITE)(?<!GPG)(?<!PGP)(?<!SSH)_"
      "KEY)" FENX_ASSIGNED_VALUE,
      {.needs = {"_KEY"}, .within_line = true, .starts = {"_KEY"}}},
     check_assigned_token,
     kSyntaxConfidence},
    // Password key words with typographic quotes around the name or the
    // value, or the full-width colon.
    {"password_assignment",
     kSecretOther,
     {"(?i)(?:passwd|password|passphrase|pwd|pass)[\"'\u2019\u201d\u00bb]?[ "
      "\\t]*(?:=>|:=|[:=\uff1a])[ "
      "\\t]*"
      "(?:(?:\u2018|\u2019|\u201a)([^\u2018\u2019\\n]{1,256})(?:\u2019|\u2018)|"
      "(?:\u201c|\u201d|\u201e)([^\u201c\u201d\\n]{1,256})(?:\u201d|\u201c)|\u00ab[ "
      "\u00a0]?([^\u00bb\\n]{1,256}?)[ "
      "\u00a0]?\u00bb)",
      // Every match holds an opening quote of these, far rarer than the
      // key words.
      {.needs = {"\u2018", "\u2019", "\u201a", "\u201c", "\u201d", "\u201e", "\u00ab"}, .within_line = true}},
     check_password_value,
     kSyntaxConfidence},
    // "the wifi password is BlueOcean42!", "Le mot de passe du routeur est :
    // …", "Пароль от почты: …", "パスワードは … です", "wifi password Qw7…".
    {"password_in_prose",
     kSecretOther,
     {FENX_PROSE_PASSWORD(FENX_PASSWORD_WORDS_LATIN),
      {.needs = {FENX_PASSWORD_GATE_LATIN}, .within_line = true, .starts = {FENX_PASSWORD_STARTS_LATIN}}},
     check_prose_password,
     kProseConfidence,
     nullptr,
     keep_places_before_a_value},
    {"password_in_prose",
     kSecretOther,
     {FENX_PROSE_PASSWORD(FENX_PASSWORD_WORDS_LATIN_MORE),
      {.needs = {FENX_PASSWORD_GATE_LATIN_MORE},
       .within_line = true,
       .starts = {FENX_PASSWORD_STARTS_LATIN_MORE}}},
     check_prose_password,
     kProseConfidence,
     nullptr,
     keep_places_before_a_value},
    {"password_in_prose",
     kSecretOther,
     {FENX_PROSE_PASSWORD(FENX_PASSWORD_WORDS_OTHER),
      {.needs = {FENX_PASSWORD_GATE_OTHER}, .within_line = true, .starts = {FENX_PASSWORD_STARTS_OTHER}}},
     check_prose_password,
     kProseConfidence,
     nullptr,
     keep_places_before_a_value},
    {"password_in_prose",
     kSecretOther,
     {FENX_PROSE_PASSWORD("(?:" FENX_PASSWORD_WORDS_MORE ")"),
      {.needs = {FENX_PASSWORD_GATE_MORE}, .within_line = true, .starts = {FENX_PASSWORD_STARTS_MORE}}},
     check_prose_password,
     kProseConfidence,
     nullptr,
     keep_places_before_a_value},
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
     kProseConfidence,
     nullptr,
     keep_places_before_a_value},
};

// The words that open a login given as user and password, each the start
// of its match.
#define FENX_LOGIN_WORDS                                                                                    \
  "login", "log-in", "logon", "sign-in", "credential", "creds", "account", "user", "wifi", "wi-fi", "wlan", \
      "zugang", "anmeldedaten", "acceso", "acces", "acc\u00e8s", "accesso", "toegang", "identifiants",      \
      "credenciales", "credenziali", "dostep", "dost\u0119p", "pristup", "p\u0159\u00edstup",               \
      "\u0434\u043e\u0441\u0442\u0443\u043f"

// Credentials known by the command, the call or the file line that holds
// them, and passwords and keys given in a sentence in other word orders.
constexpr ContextRow
    kMoreRows[] =
        {
            // Windows' "net use" (the password after the user, or after the share),
            // lftp's "user,password", ssh-keygen's passphrases, PsExec's and the
            // MongoDB tools' -p: each starts at its program's name.
            {"cli_password",
             kSecretOther,
             {R"re((?i:\bnet[^\S\n]+use)\b[^\n]{0,200}?[^\S\n]/user:\S+[^\S\n]+([^\s/*"'][^\s"']*)|(?i:\bnet[^\S\n]+use)[^\S\n]+(?:[A-Za-z]:[^\S\n]+)?\\\\\S+[^\S\n]+([^\s/*"'][^\s"']*)[^\S\n]+/user:|\blftp\b[^\n]{0,200}?[^\S\n]-u[^\S\n]+['"]?[^\s,'"]+,([^\s'"]+)|\bssh-keygen\b[^\n]{0,200}?[^\S\n]-[NP][^\S\n]+(?:'([^'\n]+)'|"([^"\n]+)"|([^\s'"-][^\s'"]*))|\b(?:psexec|PsExec|PSEXEC)(?:64)?(?:\.exe)?\b[^\n]{0,200}?[^\S\n]-p[^\S\n]+['"]?([^\s'"]+)|\bmongo(?:sh|dump|restore|import|export|stat|top)?\b[^\n]{0,200}?[^\S\n]-p[^\S\n]+['"]?([^\s'"]+))re",
              {.needs = {"/user:", "lftp", "ssh-keygen", "psexec", "PsExec", "PSEXEC", "mongo"},
               .starts = {"net", "lftp", "ssh-keygen", "psexec", "mongo"}}},
             check_argument_password,
             kSyntaxConfidence},
            // The logins of container and cloud tools ("oc login -u a -p …"): the
            // names of some are too short to try the pattern at, so it is searched
            // on the lines that say "login".
            {"cli_password",
             kSecretOther,
             {R"re(\b(?:az|oc|podman|helm|nerdctl|buildah|skopeo|crane|regctl|cf|ibmcloud|argocd)\b[^\n]{0,60}?\blogin\b[^\n]{0,200}?[^\S\n](?:-p|--password)(?:=|[^\S\n]+)['"]?([^\s'"]+))re",
              {.needs = {"login"}, .within_line = true}},
             check_argument_password,
             kSyntaxConfidence},
            // Options whose name ends in a password word, of any program
            // (--ftp-password, --db-pass, --bind-passphrase), PowerShell's quoted
            // -Password and the Windows tools' /password:.
            {"cli_password",
             kSecretOther,
             {R"re((?i)(?<!\S)--(?:[A-Za-z][A-Za-z0-9]*-)+(?:password|passwd|pass|passphrase|pw)(?:=|[^\S\n]+)(?:'([^'\n]+)'|"([^"\n]+)"|([^\s'"]+))|(?<!\S)--passphrase(?:=|[^\S\n]+)(?:'([^'\n]+)'|"([^"\n]+)"|([^\s'"]+))|(?<!\S)-[a-z]*password[^\S\n]+(?:'([^'\n]+)'|"([^"\n]+)")|(?<!\S)/(?:password|pwd):([^\s"']+))re",
              {.needs = {"-password", "-passwd", "-pass", "-pw", "passphrase", "/pwd:", "/password:"},
               .within_line = true}},
             check_argument_password,
             kSyntaxConfidence},
            // ngrok's authtoken.
            {"cli_token",
             kApiKey,
             {R"re(\bngrok\b[^\n]{0,100}?\b(?:add-)?authtoken[^\S\n]+['"]?([A-Za-z0-9_]{20,}))re",
              {.needs = {"authtoken"}}},
             check_token_value,
             kSyntaxConfidence},
            // Passwords passed to the constructors and calls that take a user and
            // a password (.NET's NetworkCredential, Java's PasswordAuthentication
            // and DriverManager, Python's HTTPBasicAuth, smtplib's login, requests'
            // auth tuple) and to builders' password setters.
            {"code_password",
             kSecretOther,
             {R"re(\b(?:NetworkCredential|PSCredential|UsernamePasswordCredentials?|PasswordAuthentication|HTTPBasicAuth|HTTPDigestAuth|HttpBasicAuth|BasicAuth|SetBasicAuth|setBasicAuth|withBasicAuth|basicAuth|basic_auth|SimpleCredentials|UserCredentials|PasswordCredential)[ \t]*\([ \t]*(?:@?"[^"\n]*"|'[^'\n]*'|[A-Za-z_][\w.]*)[ \t]*,[ \t]*(?:@?"([^"\n]{1,128})"|'([^'\n]{1,128})')|\.(?:login|authenticate)[ \t]*\([ \t]*(?:"[^"\n]*"|'[^'\n]*'|[A-Za-z_][\w.]*)[ \t]*,[ \t]*(?:"([^"\n]{1,128})"|'([^'\n]{1,128})')|\bgetConnection[ \t]*\([ \t]*[^,\n]{1,200},[ \t]*(?:"[^"\n]*"|[A-Za-z_][\w.]*)[ \t]*,[ \t]*"([^"\n]{1,128})"|\bauth[ \t]*=[ \t]*\([ \t]*(?:"[^"\n]*"|'[^'\n]*')[ \t]*,[ \t]*(?:"([^"\n]{1,128})"|'([^'\n]{1,128})')[ \t]*\)|\.(?:setPassword|set_password|withPassword|password)[ \t]*\([ \t]*(?:"([^"\n]{1,128})"|'([^'\n]{1,128})')[ \t]*\))re",
              {.needs = {"Credential", "Authentication", "BasicAuth", "basic_auth", "DigestAuth", "login",
                         "authenticate", "getConnection", "auth", "Password(", "password("},
               .starts = {"NetworkCredential",
                          "PSCredential",
                          "UsernamePasswordCredential",
                          "PasswordAuthentication",
                          "HTTPBasicAuth",
                          "HTTPDigestAuth",
                          "HttpBasicAuth",
                          "BasicAuth",
                          "SetBasicAuth",
                          "withBasicAuth",
                          "basic_auth",
                          "SimpleCredentials",
                          "UserCredentials",
                          "PasswordCredential",
                          ".login",
                          ".authenticate",
                          "getConnection",
                          "auth",
                          ".setPassword",
                          ".set_password",
                          ".withPassword",
                          ".password"}}},
             check_password_value,
             kSyntaxConfidence},
            // A default that code or a shell gives an environment variable named
            // for a secret: os.getenv("API_TOKEN", "…"), ENV.fetch("…", "…"),
            // ${DB_PASSWORD:-…}, process.env.SECRET || "…".
            {"env_default_secret",
             kSecretOther,
             {"(?i)\\b(?:(?:getenv|environ\\.get|env\\.get|ENV\\.fetch)[ \\t]*|env ?)\\([ "
              "\\t]*[\"'][A-Za-z0-9_.-]*(?:" FENX_SECRET_NAME "|pass|key)[\"'][ \\t]*,[ "
              "\\t]*(?:\"([^\"\\n]{1,256})\"|'([^'\\n]{1,256})')|\\$\\{[A-Za-z0-9_]*(?:" FENX_SECRET_NAME
              "|pass|key)(?::?[-=])([^}\\s\"']{1,256})\\}|process\\.env\\.[A-Za-z0-9_]*(?:" FENX_SECRET_NAME
              "|pass|key)[ \\t]*(?:\\|\\||\\?\\?)[ "
              "\\t]*(?:\"([^\"\\n]{1,256})\"|'([^'\\n]{1,256})'|`([^`\\n]{1,256})`)",
              {.needs = {"getenv", "environ.get", "env.get", "env.fetch", "env(", "env (", "${",
                         "process.env."},
               .starts = {"getenv", "environ.get", "env.get", "env.fetch", "env(", "env (", "${",
                          "process.env."}}},
             check_secret_value,
             kSyntaxConfidence,
             nullptr,
             keep_env_defaults_with_a_sign},
            // Go's MySQL data source names: "user:password@tcp(host:3306)/db".
            {"dsn_password",
             kSecretOther,
             {R"re([A-Za-z0-9_.-]+:([^\s@:/"'`]+)@(?:tcp|unix|udp)\()re",
              {.needs = {"@tcp(", "@unix(", "@udp("}}},
             check_argument_password,
             kSyntaxConfidence},
            // The private members of a JSON Web Key.
            {"jwk_private_key",
             kSecretOther,
             {R"re("(?:d|p|q|dp|dq|qi)"[ \t]*:[ \t]*"([A-Za-z0-9_-]{20,})")re",
              {.needs = {"\"d\"", "\"p\"", "\"q\"", "\"dp\"", "\"dq\"", "\"qi\""},
               .within_line = true,
               .starts = {"\"d\"", "\"p\"", "\"q\"", "\"dp\"", "\"dq\"", "\"qi\""}}},
             check_token_value,
             kSyntaxConfidence},
            // Session cookies by the names frameworks give them (Django, PHP, Java
            // servlets, Express, Rails, Laravel, ASP.NET): whoever holds one is
            // logged in.
            {"session_cookie",
             kSecretOther,
             {R"re((?i)\b(?:sessionid|session_id|session|sess|phpsessid|jsessionid|connect\.sid|laravel_session|ci_session|asp\.net_sessionid|_[a-z0-9]+_session|sid)=(?:s%3A)?([^;\s"',&]{16,}))re",
              {.needs = {"sessionid=", "session_id=", "session=", "sess=", "sessid=", "sid="},
               .within_line = true}},
             check_token_value,
             kSyntaxConfidence},
            // The seed of a one-time-password app in its otpauth:// link.
            {"otp_seed",
             kSecretOther,
             {R"re(otpauth://[th]otp/[^\s?]*\?(?:[^\s#]*?&)?secret=([A-Za-z2-7]{16,}=*))re",
              {.needs = {"otpauth://"}}},
             check_otp_seed,
             kSyntaxConfidence},
            // minisign's and signify's secret key files: a comment line, then the
            // key.
            {"signing_secret_key",
             kSecretOther,
             {R"re(untrusted comment:[^\n]*secret key\r?\n([A-Za-z0-9+/]{40,}={0,2}))re",
              {.needs = {"untrusted comment:"}}},
             check_token_value,
             kSyntaxConfidence},
            // The password before its key word: "use Qw7… as the password".
            {"password_in_prose",
             kSecretOther,
             {"(?i)\\b(?:use|try|enter|type)[ \\t]+" FENX_OPEN_QUOTE
              "?([\\x21\\x23-\\x26\\x28-\\x5f\\x61-\\x7e]{6,64}?)[\"'\u201d\u2019]?[ \\t]+as[ "
              "\\t]+(?:(?:the|your|my|a|our)[ "
              "\\t]+)?(?:[\\w-]+[ \\t]+){0,3}(?:password|passcode|passphrase)\\b",
              {.needs = {"password", "passcode", "passphrase"}, .starts = {"use", "try", "enter", "type"}}},
             check_bare_password_value,
             kProseConfidence},
            // The password as the subject of its sentence: "Qw7… is the wifi
            // password". It starts at no word, so the lines that name a password
            // are searched.
            {"password_in_prose",
             kSecretOther,
             {"(?i)(?<![^\\s\"'\u201c\u2018])" FENX_OPEN_QUOTE
              "?([\\x21\\x23-\\x26\\x28-\\x5f\\x61-\\x7e]{6,64})[\"'\u201d\u2019]?[ \\t]+(?:is|was)[ "
              "\\t]+(?:the|my|your|our)[ \\t]+(?:[\\w-]+[ "
              "\\t]+){0,3}(?:password|passcode|passphrase|pw|pwd)\\b",
              {.needs = {"password", "passcode", "passphrase", "pw", "pwd"}, .within_line = true}},
             check_bare_password_value,
             kProseConfidence,
             places_before_is_or_was},
            // A password before its key word as a PDF's text gives a sentence of a
            // right-to-left script, in visual order: "كلمة السر هي X" comes out as
            // "X يه رسلا ةملك", the value left of the mirrored words.
            {"password_in_prose",
             kSecretOther,
             {"(?<![\\x21-\\x7e])([\\x21\\x23-\\x26\\x28-\\x5f\\x61-\\x7e]{6,64})\u202c?[ \\t]*"
              "(?:(?:\u064a\u0647|\u0648\u0647|\u05d0\u05d9\u05d4|\u05d0\u05d5\u05d4)[ \\t]+)?"
              "(?:\u0631\u0648\u0631\u0645\u0644\u0627 \u0629\u0645\u0644\u0643|\u0631\u0633\u0644\u0627 "
              "\u0629\u0645\u0644\u0643|"
              "\u0631\u0648\u0628\u0639 \u0632\u0645\u0631|\u05d4\u05de\u05e1\u05d9\u05e1)",
              {.needs = {"\u0629\u0645\u0644\u0643", "\u0631\u0648\u0628\u0639 \u0632\u0645\u0631",
                         "\u05d4\u05de\u05e1\u05d9\u05e1"}}},
             check_password_value,
             kProseConfidence},
            // A login given as user and password: "login: admin / Qw7…", "creds for
            // staging are admin:Qw7…", "user/password: root/Qw7…", "Zugang für den
            // Server: root / Qw7…", and a wireless network with its password ("wifi:
            // Guest / Qw7…"). A few words may say what the login is for.
            {"password_in_prose",
             kSecretOther,
             {R"re((?i)\b(?:login|log-in|logon|sign-in|credentials?|creds|account|wi-?fi|wlan|user(?:name)?[ \t]*/[ \t]*pass(?:word)?|zugang(?:sdaten)?|anmeldedaten|acceso|acc[eè]s|accesso|toegang|identifiants|credenciales|credenziali|dost[eę]p|p[rř][ií]stup|доступ)\b(?:[ \t]+[\w.-]{1,30}+){0,3}?[ \t]*(?:[:=]|[ \t]are|[ \t]is)?[ \t]*[\w.@+-]{1,40}?(?:[ \t]+/[ \t]+|/|:)([\x21\x23-\x26\x28-\x2e\x30-\x39\x3b-\x5f\x61-\x7e]{6,64})(?=["'\x{201d}\x{2019}]?(?:\s|$|[,;)])))re",
              {.needs = {FENX_LOGIN_WORDS}, .starts = {FENX_LOGIN_WORDS}}},
             check_password_value,
             kProseConfidence,
             nullptr,
             keep_places_before_a_value},
            // A token, key or secret that a sentence gives with "is" or after words
            // of what it is for: "token is …", "the secret for the webhook: …".
            {
                "key_in_prose",
                kApiKey,
                {R"re((?i)\b(?:(?:api|access|auth|bot|bearer|secret|private|deploy|webhook|signing|client|app|license|licence)[ \t]+key|token|secret|jeton)\b(?:[ \t]+(?:for|of|to)[ \t]+(?:(?:the|my|our|your)[ \t]+)?[\w.-]{1,30})?(?:[ \t]+(?:is|was)(?:[ \t]+now)?|[ \t]*[:\x{ff1a}])[ \t]*["'\x{201c}\x{2018}`]?([A-Za-z0-9+/=_.\-]{16,}))re",
                 {.needs = {"key", "token", "secret", "jeton"},
                  .starts = {"api", "access", "auth", "bot", "bearer", "secret", "private", "deploy",
                             "webhook", "signing", "client", "app", "license", "licence", "token", "jeton"}}},
                check_spoken_token,
                kProseConfidence,
                nullptr,
                keep_places_before_a_value},
            // Lists of names with their values where the name says the value is a
            // secret: the environment lists of Kubernetes and CI files ("- name:
            // DB_PASSWORD" with "value: …" on the next line), the same in JSON,
            // .NET's settings and Hadoop's <property> elements.
            {"name_value_secret",
             kSecretOther,
             {"(?i)\\bname[\"']?[ \\t]*[:=][ \\t]*[\"']?[\\w.-]*?(?:" FENX_SECRET_NAME
              "|pass)[\"']?[ \\t]*(?:,[ \\t]*|\\r?\\n[ \\t]*(?:-[ \\t]+)?)[\"']?value[\"']?[ \\t]*[:=][ "
              "\\t]*(?:\"([^\"\\n]{1,256})\"|'([^'\\n]{1,256})'|([^\\s\"',}]{1,256}))"
              "|\\bname[ \\t]*=[ \\t]*[\"'][^\"'\\n]{0,64}?(?:" FENX_SECRET_NAME
              "|pass)[\"'][^>\\n]*>\\s*<value>([^<\\n]{1,256})</value>"
              "|<name>[^<\\n]{0,64}?(?:" FENX_SECRET_NAME "|pass)</name>\\s*<value>([^<\\n]{1,256})</value>",
              {.needs = {"value"}, .starts = {"name", "<name>"}}},
             check_secret_value,
             kSyntaxConfidence},
            // Servers' directives that set a request header, the header's name and
            // its value apart by blanks (nginx's proxy_set_header, Apache's
            // RequestHeader, HAProxy's set-header).
            {"header_secret",
             kApiKey,
             {R"re((?i)\b(?:proxy_set_header|add_header|grpc_set_header|more_set_input_headers|(?:Request)?Header[ \t]+(?:always[ \t]+)?(?:set|add|append|merge)|http-(?:request|response)[ \t]+(?:set|add)-header)[ \t]+["']?[\w-]*(?:key|token|secret|auth)["']?[ \t]+["']?([A-Za-z0-9+/=_.~-]{12,})["']?)re",
              {.needs = {"header"}, .within_line = true}},
             check_token_value,
             kSyntaxConfidence},
            // A password asked for and given on the next line of a chat: "what's
            // the wifi password?", then "Ana: sure, it's Qw7…".
            {"password_in_prose",
             kSecretOther,
             {R"re((?im)\b(?:password|passwd|pwd|pw|passcode|passphrase|wifi key)\b[^\n]{0,40}\r?\n[ \t]*(?:\[[^\]\n]{1,24}\][ \t]*)?(?:[^\s:\[][^\n:]{0,30}:[ \t]*)?(?:(?:sure|yes|yep|ok|okay|here|np)[ ,!.:]*)?(?:it'?s[ \t]+|its[ \t]+|it is[ \t]+)?["'`\x{201c}\x{2018}]?([\x21\x23-\x26\x28-\x5f\x61-\x7e]{6,64})["'`\x{201d}\x{2019}]?[ \t]*$)re",
              {.needs = {"password", "passwd", "pwd", "pw", "passcode", "passphrase", "wifi key"},
               .starts = {"passw", "pw", "passcode", "passphrase", "wifi key"}}},
             check_bare_password_value,
             kProseConfidence},
            // A password piped to a program that reads it from its input: sudo -S,
            // the --password-stdin of registries' logins, passwd --stdin.
            {"cli_password",
             kSecretOther,
             {R"re(\b(?:echo|printf)[^\S\n]+(?:-[neE]+[^\S\n]+)?(?:'([^'\n]{1,128})'|"([^"\n]{1,128})"|([^\s|'"]+))[^\S\n]*\|[^\S\n]*(?:sudo[^\n|]{0,60}?[^\S\n]-S\b|[^\n|]{0,120}?(?:--password-stdin|--passphrase-fd|\bpasswd\b[^\n|]{0,40}?--stdin|-passin[^\S\n]+stdin)))re",
              {.needs = {"stdin", "-S", "passphrase-fd"}, .within_line = true, .starts = {"echo", "printf"}}},
             check_argument_password,
             kSyntaxConfidence},
            // A user and a password given together as options ("twine upload -u ci
            // -p …"); "-p" alone is as often a port or a path.
            {"cli_password",
             kSecretOther,
             {R"re((?<!\S)-u[^\S\n]*['"]?[^\s'"-][^\s'"]*['"]?[^\S\n]+-p[^\S\n]*(?:'([^'\n]+)'|"([^"\n]+)"|([^\s'"]+)))re",
              {.needs = {"-u"}, .within_line = true}},
             check_password_value,
             kSyntaxConfidence},
            // Windows tools' "/u user /p password" and schtasks' "/ru user /rp
            // password".
            {"cli_password",
             kSecretOther,
             {R"re((?i)(?<!\S)/(?:u|user|ru)(?::|[^\S\n]+)[^\s/]+[^\S\n]+/(?:p|rp|pass|password)(?::|[^\S\n]+)([^\s/"'*][^\s"']*))re",
              {.needs = {"/p", "/rp"}, .within_line = true}},
             check_argument_password,
             kSyntaxConfidence},
            // Samba's tools take the user and the password as one "-U user%password"
            // (smbclient, rpcclient, smbcacls, smbget, net rpc and net ads).
            {"cli_password",
             kSecretOther,
             {R"re((?i)\b(?:smbclient|rpcclient|smbcacls|smbget|smbtree|net[^\S\n]+(?:rpc|ads))\b[^\n]{0,200}?(?<!\S)(?:-U|--user(?:=|[^\S\n]+))[^\S\n]*['"]?[^\s%'"]+%([^\s'"]+))re",
              {.needs = {"smbclient", "rpcclient", "smbcacls", "smbget", "smbtree", "net rpc", "net ads"},
               .within_line = true}},
             check_argument_password,
             kSyntaxConfidence},
            // "user:password" after an option or directive of authentication
            // (HAProxy's "stats auth", httpie's --auth).
            {"cli_password",
             kSecretOther,
             {R"re((?i)(?:\bstats auth|(?<!\S)--?auth|(?<!\S)--basic-auth)(?:=|[^\S\n]+)['"]?[^\s:'"]+:([^\s'"]+))re",
              {.needs = {"stats auth", "-auth"}, .within_line = true}},
             check_password_value,
             kSyntaxConfidence},
            // A secret stored by a secrets manager's command: the value given is the
            // secret.
            {"cli_token",
             kApiKey,
             {R"re((?i)\b(?:put-parameter|create-secret|put-secret-value|update-secret|secrets?[^\S\n]+(?:set|create|add|put))\b[^\n]{0,200}?[^\S\n](?:--value|--secret-string|--body|-b|--data)(?:=|[^\S\n]+)(?:'([^'\n]+)'|"([^"\n]+)"|([^\s'"]+)))re",
              {.needs = {"secret", "put-parameter"}, .within_line = true}},
             check_secret_value,
             kSyntaxConfidence},
            // Options whose name ends in a secret's key word, of any program
            // ("--token-secret", "--bot-token", "--admin-api-key").
            {"cli_token",
             kApiKey,
             {R"re((?i)(?<!\S)--(?:[a-z0-9]+-)+(?:secret|token|api-?key|access-key|secret-key|private-key|auth-key|license-key|master-key|account-key|client-key|signing-key)(?:=|[^\S\n]+)(?:'([^'\n]+)'|"([^"\n]+)"|([^\s'"]+)))re",
              {.needs = {"-secret", "-token", "-key", "-apikey"}, .within_line = true}},
             check_secret_value,
             kSyntaxConfidence},
            // Composer's auth.json keeps tokens by host under the scheme's name.
            {"registry_token",
             kApiKey,
             {R"re("(?:bearer|github-oauth|gitlab-oauth|gitlab-token)"[ \t]*:[ \t]*\{[ \t\r\n]*"[^"\n]+"[ \t]*:[ \t]*"([^"\n]{8,256})")re",
              {.needs = {"\"bearer\"", "github-oauth", "gitlab-oauth", "gitlab-token"}}},
             check_token_value,
             kSyntaxConfidence},
            // Bundler's login to a gem server: the server's name in an environment
            // variable ("BUNDLE_GEMS__EXAMPLE__COM=user:password"), or given to
            // "bundle config".
            {"registry_password",
             kSecretOther,
             {R"re(\bBUNDLE_[A-Z0-9_]*__[A-Z0-9]+[ \t]*[=:][ \t]*["']?[^\s:"']+:([^\s"']+)|\bbundle[^\S\n]+config[^\S\n]+(?:set[^\S\n]+)?(?:--(?:global|local)[^\S\n]+)?[\w-]+(?:\.[\w-]+)+[^\S\n]+["']?[^\s:"']+:([^\s"']+))re",
              {.needs = {"BUNDLE_", "bundle"}}},
             check_argument_password,
             kSyntaxConfidence},
            // A literal key that code signs with: the encode and sign calls of JSON
            // Web Token libraries, HMAC constructors.
            {"signing_secret",
             kSecretOther,
             {R"re(\b(?:jwt|JWT|jose|Jwts?)\.(?:encode|sign)[ \t]*\([^,\n]{1,120},[ \t]*(?:b?"([^"\n]{8,256})"|b?'([^'\n]{8,256})')|\bhmac\.new[ \t]*\([ \t]*b?(?:"([^"\n]{8,256})"|'([^'\n]{8,256})')|\bcreateHmac[ \t]*\([ \t]*['"][\w-]+['"][ \t]*,[ \t]*(?:"([^"\n]{8,256})"|'([^'\n]{8,256})'))re",
              {.needs = {"jwt.", "JWT.", "Jwt.", "Jwts.", "jose.", "hmac.new", "createHmac"},
               .within_line = true}},
             check_secret_value,
             kSyntaxConfidence},
            // A secret set by name in code: a property, header or environment
            // variable whose name says what it holds ("javax.net.ssl.trustStorePassword",
            // "X-API-Key", "STRIPE_KEY").
            {"code_secret",
             kSecretOther,
             {"(?i)\\b(?:setProperty|setRequestProperty|setHeader|addHeader|header|putenv|setenv|"
              "SetEnvironmentVariable|setItem|set|put|add)[ \\t]*\\([ "
              "\\t]*[\"'][^\"'\\n]{0,64}?(?:" FENX_SECRET_NAME
              "|pass)[\"'],[ \\t]*(?:\"([^\"\\n]{1,256})\"|'([^'\\n]{1,256})')",
              // The name's last word, its closing quote and the comma.
              {.needs = {"password\",",  "passwd\",",     "pwd\",",         "secret\",",     "token\",",
                         "key\",",       "credential\",", "credentials\",", "passphrase\",", "pass\",",
                         "pat\",",       "psk\",",        "password',",     "passwd',",      "pwd',",
                         "secret',",     "token',",       "key',",          "credential',",  "credentials',",
                         "passphrase',", "pass',",        "pat',",          "psk',"},
               .within_line = true}},
             check_secret_value,
             kSyntaxConfidence},
            // The database connections of PHP and Perl take the password as their
            // third argument: mysqli_connect(host, user, password), new PDO(dsn,
            // user, password), DBI->connect(dsn, user, password).
            {"code_password",
             kSecretOther,
             {R"re(\b(?:mysqli_connect|mysql_connect|new[ \t]+mysqli|new[ \t]+PDO|DBI->connect)[ \t]*\([ \t]*(?:"[^"\n]*"|'[^'\n]*'|\$[\w>-]+)[ \t]*,[ \t]*(?:"[^"\n]*"|'[^'\n]*'|\$[\w>-]+)[ \t]*,[ \t]*(?:"([^"\n]{1,128})"|'([^'\n]{1,128})'))re",
              {.needs = {"mysqli", "mysql_connect", "PDO", "DBI->connect"}, .within_line = true}},
             check_password_value,
             kSyntaxConfidence},
            // expect scripts answer a password prompt with "send".
            {"script_password",
             kSecretOther,
             {R"re((?i)\bexpect[ \t]+(?:-\w+[ \t]+)*(?:"[^"\n]*(?:assword|assphrase|passcode)[^"\n]*"|'[^'\n]*(?:assword|assphrase|passcode)[^'\n]*'|\{[^}\n]*(?:assword|assphrase|passcode)[^}\n]*\}|\S*(?:assword|assphrase|passcode)\S*)[ \t]*(?:\r?\n[ \t]*|;[ \t]*)send[ \t]+(?:--[ \t]+)?(?:"([^"\n]+?)(?:\\r|\\n)?"|'([^'\n]+?)(?:\\r|\\n)?'|\{([^}\n]+?)(?:\\r|\\n)?\}))re",
              {.needs = {"assword", "assphrase", "passcode"}}},
             check_password_value,
             kSyntaxConfidence},
            // The Wi-Fi network of a QR code: "WIFI:T:WPA;S:name;P:password;;".
            {"wifi_psk",
             kSecretOther,
             {R"re(\bWIFI:(?:[^;\n]*;)*?P:((?:\\[;,:\\"]|[^;\\\n])+);)re", {.needs = {"WIFI:"}}},
             check_argument_password,
             kSyntaxConfidence},
            // The passwords that mail and cloud accounts issue for one device or
            // app: four groups of four small letters ("abcd efgh ijkl mnop").
            {"app_password",
             kSecretOther,
             {R"re((?i)\bapp(?:lication)?(?:[ -]specific)?[ -]?password\b[^\n]{0,60}?[:\x{ff1a}][ \t]*((?-i:[a-z]{4}(?:[ -][a-z]{4}){3}))(?![A-Za-z]))re",
              {.needs = {"app password", "app-password", "apppassword", "app-specific", "app specific",
                         "application"},
               .within_line = true}},
             check_app_password,
             kSyntaxConfidence},
            // A wallet's recovery phrase: 12 to 24 words of its word list after the
            // words that name it.
            {"seed_phrase",
             kSecretOther,
             // A wrap may part the words or cut one, so the words run over lines.
             {R"re((?i)\b(?:(?:seed|recovery|mnemonic|backup|secret|wallet)[ \t]+(?:phrase|words)|mnemonic)\b[^\n:=]{0,30}[:=\x{ff1a}][ \t]*["']?((?-i:(?:[a-z]{3,8}|[a-z]{1,7}\r?\n[a-z]{1,7})(?:(?:[ \t]+|[ \t]*\r?\n[ \t]*)(?:[a-z]{3,8}|[a-z]{1,7}\r?\n[a-z]{1,7})){11,23}))(?![\w-]))re",
              {.needs = {"phrase", "words", "mnemonic"},
               .starts = {"seed", "recovery", "mnemonic", "backup", "secret", "wallet"}}},
             check_seed_phrase,
             kSyntaxConfidence},
};

#undef FENX_SECRET_NAME
#undef FENX_OPEN_QUOTE
#undef FENX_ASSIGNED_VALUE
#undef FENX_PASSWORD_WORDS_LATIN
#undef FENX_PASSWORD_WORDS_OTHER
#undef FENX_PASSWORD_GATE_LATIN
#undef FENX_PASSWORD_GATE_OTHER
#undef FENX_PASSWORD_WORDS_MORE
#undef FENX_PASSWORD_GATE_MORE
#undef FENX_PASSWORD_STARTS_LATIN
#undef FENX_PASSWORD_STARTS_OTHER
#undef FENX_PASSWORD_STARTS_MORE
#undef FENX_PASSWORD_WORDS_LATIN_MORE
#undef FENX_PASSWORD_GATE_LATIN_MORE
#undef FENX_PASSWORD_STARTS_LATIN_MORE
#undef FENX_PROSE_PASSWORD
#undef FENX_COPULA
#undef FENX_LOGIN_WORDS

}  // namespace

const std::vector<ContextSecretDetector>& GRAMMAR_SECRET_DETECTORS() {
  static const std::vector<ContextSecretDetector> rows = [] {
    std::vector<ContextSecretDetector> compiled;
    for (const ContextRow& row : kRows) compiled.push_back(compile_context_row(row));
    for (const ContextRow& row : kMoreRows) compiled.push_back(compile_context_row(row));
    return compiled;
  }();
  return rows;
}

std::vector<const GatedPattern*> grammar_secret_gated_patterns() {
  std::vector<const GatedPattern*> rows;
  for (const ContextRow& row : kRows) rows.push_back(&row.pattern);
  for (const ContextRow& row : kMoreRows) rows.push_back(&row.pattern);
  return rows;
}

}  // namespace fenx
