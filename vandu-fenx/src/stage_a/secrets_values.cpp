#include "stage_a/secrets_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "util/unicode_space.h"

namespace fenx {

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_identifier(std::string_view text) {
  return !text.empty() && !is_ascii_digit(text[0]) &&
         std::all_of(text.begin(), text.end(), is_identifier_char);
}

// Words that mark a value as something to be filled in (lower case).
constexpr auto kPlaceholderWords = std::to_array<std::string_view>(
    {"your_", "your-", "yourpass", "yourtoken", "yourkey", "yoursecret", "changeme", "change_me",
     "placeholder", "redacted", "replace_me", "replaceme", "dummy", "insert_"});
// Service documentation marks its sample credentials so
// (AKIAIOSFODNN7EXAMPLE).
constexpr std::string_view kExampleWord = "example";

// Whether some word of `words` (lower case) starts at `at` of the text, in
// any letter case.
template <size_t N>
bool word_at_caseless(std::string_view text, size_t at, const std::array<std::string_view, N>& words) {
  for (std::string_view word : words) {
    if (word.size() > text.size() - at) continue;
    size_t k = 0;
    while (k < word.size() && lower(text[at + k]) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

// The placeholder words that begin with each byte, in either case, as a
// set of their places in kPlaceholderWords: a value is read once, and where
// a byte begins some word only those words are compared.
using WordSet = uint16_t;
static_assert(kPlaceholderWords.size() <= 16, "a word set holds sixteen words");
constexpr std::array<WordSet, 256> placeholder_words_by_first_byte() {
  std::array<WordSet, 256> words{};
  for (size_t w = 0; w < kPlaceholderWords.size(); ++w) {
    const auto bit = static_cast<WordSet>(1u << w);
    const char first = kPlaceholderWords[w][0];
    words[static_cast<unsigned char>(first)] |= bit;
    words[static_cast<unsigned char>(first - 'a' + 'A')] |= bit;
  }
  return words;
}
constexpr std::array<WordSet, 256> kPlaceholderWordsByFirstByte = placeholder_words_by_first_byte();

// Where code reads a secret from its environment rather than holding it;
// each holds ".", "[", "$" or "g".
constexpr auto kLookupMarkers = std::to_array<std::string_view>(
    {"os.environ", "process.env", "getenv", "ENV[", "System.getenv", "$env:"});

// Characters that stand for hidden or not yet written characters.
constexpr bool is_mask_char(char c) {
  return c == 'x' || c == 'X' || c == '*' || c == '#' || c == '.' || c == '-' || c == '_' || c == '?';
}
constexpr std::string_view kBulletPair = "••";
// This many mask characters in a row make a value a placeholder; a random
// secret holds such a run by chance almost never.
constexpr size_t kMaskRun = 4;

bool has_mask_run(std::string_view value) {
  size_t run = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    bool masking = c == 'x' || c == 'X' || c == '*';
    run = !masking ? 0 : (i > 0 && value[i - 1] == c ? run + 1 : 1);
    if (run >= kMaskRun) return true;
  }
  return value.find(kBulletPair) != std::string_view::npos;
}

// `$NAME` with a name in one letter case, `${...}`, `$(...)`, `%NAME%` and
// template braces: the value is looked up when the text is used.
bool is_lookup(std::string_view value) {
  // Every look-up holds one of these bytes, most values none: the value is
  // read once for them before any look-up is searched for.
  bool dollar = false;
  bool brace = false;
  bool marker_byte = false;
  for (char c : value) {
    dollar = dollar || c == '$';
    brace = brace || c == '{';
    marker_byte = marker_byte || c == '.' || c == '[' || c == 'g';
  }
  if ((dollar &&
       (value.find("${") != std::string_view::npos || value.find("$(") != std::string_view::npos)) ||
      (brace && value.find("{{") != std::string_view::npos))
    return true;
  // `%NAME%` (Windows, systemd) and `@name@` (Maven and Ant filtering), alone
  // or with a connection string's ";" after it.
  std::string_view bare = value;
  while (!bare.empty() && (bare.back() == ';' || bare.back() == ',')) bare.remove_suffix(1);
  for (char sign : {'%', '@'}) {
    if (bare.size() >= 3 && bare.front() == sign && bare.back() == sign) {
      std::string_view name = bare.substr(1, bare.size() - 2);
      if (is_identifier(name) ||
          (sign == '@' &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return is_identifier_char(c) || c == '.' || c == '-'; }) &&
           !is_ascii_digit(name[0])))
        return true;
    }
  }
  if (value.front() == '$') {
    std::string_view name = value.substr(1);
    if (!is_identifier(name)) return false;
    bool upper = std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    bool lower_case = std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return !(upper && lower_case);  // a mixed-case run after "$" is more likely a password
  }
  if (!dollar && !marker_byte) return false;
  for (std::string_view marker : kLookupMarkers) {
    if (value.find(marker) != std::string_view::npos) return true;
  }
  return false;
}

// `config.db.password`, `self.password`, `settings.SECRET_KEY`: a dotted
// path of names in code. Names in code rarely hold digits; random tokens
// with a dot (ya29.a0Af...) almost always do.
bool is_dotted_name(std::string_view value) {
  if (std::any_of(value.begin(), value.end(), is_ascii_digit)) return false;
  size_t parts = 0;
  size_t start = 0;
  while (start <= value.size()) {
    size_t dot = value.find('.', start);
    std::string_view part =
        value.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!is_identifier(part)) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts >= 2;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (is_ascii_digit(c)) return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// A YAML tag in place of the value ("!vault |", "!secret wifi_password",
// "!Ref DbPassword"): the value is kept elsewhere, encrypted or looked up.
bool is_yaml_tag(std::string_view value) {
  return value.size() >= 2 && value[0] == '!' &&
         std::all_of(value.begin() + 1, value.end(), [](char c) { return is_ascii_letter(c) || c == '_'; });
}

}  // namespace

bool has_ascii_digit_and_letter(std::string_view text) {
  bool digit = false;
  bool letter = false;
  for (char c : text) {
    digit = digit || is_ascii_digit(c);
    letter = letter || is_ascii_letter(c);
  }
  return digit && letter;
}

bool is_command_option(std::string_view value) {
  if (!value.starts_with("-")) return false;
  const size_t name = value.find_first_not_of('-');
  return name == std::string_view::npos ||
         std::all_of(value.begin() + static_cast<std::ptrdiff_t>(name), value.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || c == '-' || c == '='; });
}

bool is_documented_example(std::string_view value) {
  constexpr std::array<std::string_view, 1> kWord = {kExampleWord};
  for (size_t i = 0; i < value.size(); ++i) {
    if (lower(value[i]) == kExampleWord[0] && word_at_caseless(value, i, kWord)) return true;
  }
  return false;
}

namespace {

// Whether `word` (lower case) starts at `at` of the value, in any case.
bool word_at(std::string_view value, size_t at, std::string_view word) {
  if (word.size() > value.size() - at) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    if (lower(value[at + k]) != word[k]) return false;
  }
  return true;
}

bool has_placeholder_word(std::string_view value) {
  for (size_t i = 0; i < value.size(); ++i) {
    for (WordSet words = kPlaceholderWordsByFirstByte[static_cast<unsigned char>(value[i])]; words != 0;
         words &= static_cast<WordSet>(words - 1)) {
      if (word_at(value, i, kPlaceholderWords[static_cast<size_t>(__builtin_ctz(words))])) return true;
    }
  }
  return false;
}

// What the bytes of a value can make it, gathered in one pass: each check
// of is_placeholder_value can answer yes only for a value holding some
// byte of its own, and most values hold none of most of them.
enum ValueMark : uint16_t {
  kNotMaskChar = 1,    // a byte that is no mask character: not all masked
  kMaskRunChar = 2,    // x, X or *, of which a mask run is made
  kBulletLead = 4,     // the first byte of a bullet
  kLookupChar = 8,     // $ { . [ g: every look-up and marker holds one
  kDigitMark = 16,     // a dotted name holds none
  kDotMark = 32,       // a dotted name holds one
  kExampleFirst = 64,  // e or E
  kPlaceholderFirst = 128,
};

constexpr std::array<uint16_t, 256> value_marks() {
  std::array<uint16_t, 256> marks{};
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    uint16_t m = 0;
    if (!is_mask_char(c)) m |= kNotMaskChar;
    if (c == 'x' || c == 'X' || c == '*') m |= kMaskRunChar;
    if (c == kBulletPair[0]) m |= kBulletLead;
    if (c == '$' || c == '{' || c == '.' || c == '[' || c == 'g') m |= kLookupChar;
    if (c >= '0' && c <= '9') m |= kDigitMark;
    if (c == '.') m |= kDotMark;
    if (c == 'e' || c == 'E') m |= kExampleFirst;
    if (kPlaceholderWordsByFirstByte[static_cast<size_t>(b)] != 0) m |= kPlaceholderFirst;
    marks[static_cast<size_t>(b)] = m;
  }
  return marks;
}
constexpr std::array<uint16_t, 256> kValueMarks = value_marks();

uint16_t marks_of(std::string_view value) {
  uint16_t marks = 0;
  for (char c : value) marks |= kValueMarks[static_cast<unsigned char>(c)];
  return marks;
}

}  // namespace

bool is_key_word_value(std::string_view value) {
  constexpr std::string_view kKeyWords[] = {"password", "passwd", "pass",       "pwd",
                                            "pw",       "secret", "token",      "apikey",
                                            "api_key",  "key",    "credential", "credentials"};
  return std::any_of(std::begin(kKeyWords), std::end(kKeyWords), [&](std::string_view word) {
    return value.size() == word.size() &&
           std::equal(value.begin(), value.end(), word.begin(), [](char a, char b) { return lower(a) == b; });
  });
}

bool is_public_key(std::string_view value) {
  constexpr std::string_view kPublicPrefixes[] = {"pk.eyJ", "phc_", "sb_publishable_", "pk-lf-"};
  return std::any_of(std::begin(kPublicPrefixes), std::end(kPublicPrefixes),
                     [&](std::string_view prefix) { return value.starts_with(prefix); });
}

bool is_next_assignment(std::string_view text, Span value) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  if (value.start == 0 || !blank(text[value.start - 1])) return false;
  // Only a sign left without a value: after "is" or "je" a password may
  // hold "=" itself.
  size_t before = value.start;
  bool next_line = false;
  while (before > 0 && blank(text[before - 1])) {
    --before;
    next_line = next_line || text[before] == '\n';
  }
  if (before == 0 || (text[before - 1] != '=' && text[before - 1] != ':')) return false;
  std::string_view v = value.of(text);
  size_t sign = 0;
  while (sign < v.size() && (is_identifier_char(v[sign]) || v[sign] == '.' || v[sign] == '-')) ++sign;
  if (sign == 0 || is_ascii_digit(v[0]) || sign >= v.size()) return false;
  if (v[sign] == '=') return sign + 1 == v.size() || v[sign + 1] != '=';
  // "password:" ending its line, and "valueFrom:" opening the mapping on
  // the next one.
  return next_line && v[sign] == ':';
}

bool is_marked_as_example(std::string_view text, Span value) {
  constexpr size_t kMaxCommentReach = 80;
  constexpr auto kExampleWords = std::to_array<std::string_view>(
      {"example", "sample", "placeholder", "dummy", "fake", "not real", "not a real"});
  const size_t limit = std::min(text.size(), static_cast<size_t>(value.end) + kMaxCommentReach);
  size_t i = value.end;
  while (i < limit && text[i] != '\n' && text[i] != '#' &&
         !(text[i] == '/' && i + 1 < limit && text[i + 1] == '/'))
    ++i;
  if (i >= limit || text[i] == '\n') return false;
  for (; i < limit && text[i] != '\n'; ++i) {
    if (word_at_caseless(text, i, kExampleWords)) return true;
  }
  return false;
}

bool is_named_assignment(std::string_view text) {
  constexpr size_t kMinName = 2;
  size_t sign = 0;
  while (sign < text.size() && (is_identifier_char(text[sign]) || text[sign] == '.')) ++sign;
  if (sign < kMinName || sign + 1 >= text.size() || text[sign] != '=' || text[sign + 1] == '=') return false;
  return is_ascii_letter(text[0]) || text[0] == '_';
}

bool is_sample_token(std::string_view token) {
  return is_documented_example(token) || has_mask_run(token) || has_placeholder_word(token);
}

bool is_placeholder_value(std::string_view value) {
  if (value.empty()) return true;
  if (value.front() == '<' || value.back() == '>') return true;
  // A format string's field ("{password}") or a value that Spring Cloud
  // Config keeps encrypted ("{cipher}AQA…"): no secret in clear.
  if ((value.front() == '{' && value.back() == '}') || value.starts_with("{cipher}")) return true;
  if (is_yaml_tag(value) || value.starts_with("%env(")) return true;
  const uint16_t marks = marks_of(value);
  if ((marks & kNotMaskChar) == 0) return true;
  if ((marks & (kMaskRunChar | kBulletLead)) != 0 && has_mask_run(value)) return true;
  if (((marks & kLookupChar) != 0 || value.front() == '%') && is_lookup(value)) return true;
  if ((marks & (kDigitMark | kDotMark)) == kDotMark && is_dotted_name(value)) return true;
  if ((marks & kExampleFirst) != 0 && is_documented_example(value)) return true;
  if (is_public_key(value)) return true;
  return (marks & kPlaceholderFirst) != 0 && has_placeholder_word(value);
}

bool looks_like_password(std::string_view value) {
  if (value.size() < kMinPasswordChars) return false;
  bool letter = false;
  bool digit_or_symbol = false;
  size_t continuations = 0;  // UTF-8 continuation bytes: each other byte starts a character
  for (char c : value) {
    // Bytes of characters outside ASCII belong to letters of other scripts.
    const auto u = static_cast<unsigned char>(c);
    bool other_script = u >= 0x80;
    continuations += (u & 0xC0) == 0x80 ? 1 : 0;
    letter = letter || is_ascii_letter(c) || other_script;
    digit_or_symbol = digit_or_symbol || (!is_ascii_letter(c) && !other_script);
  }
  return value.size() - continuations >= kMinPasswordChars && letter && digit_or_symbol;
}

bool looks_like_spoken_password(std::string_view value) {
  if (value.size() < kMinPasswordChars || value.size() > kMaxSpokenPasswordChars) return false;
  bool letter = false;
  bool strong = false;
  constexpr std::string_view kStrongSymbols = "!#$%&*+=?@^~";
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
    letter = letter || is_ascii_letter(c);
    bool inner_capital = i > 0 && c >= 'A' && c <= 'Z' && value[i - 1] >= 'a' && value[i - 1] <= 'z';
    strong = strong || is_ascii_digit(c) || kStrongSymbols.find(c) != std::string_view::npos || inner_capital;
  }
  return letter && strong && !is_placeholder_value(value);
}

namespace {

bool is_word_part(std::string_view part) {
  if (part.empty()) return true;
  if (std::all_of(part.begin(), part.end(), is_ascii_digit)) return true;
  auto lower_letter = [](char c) { return c >= 'a' && c <= 'z'; };
  auto upper_letter = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (std::all_of(part.begin(), part.end(), lower_letter)) return true;
  if (upper_letter(part[0]) && std::all_of(part.begin() + 1, part.end(), lower_letter)) return true;
  // Short capital words: "UK", "API", "RC"; longer runs of capitals are
  // more likely parts of a key.
  constexpr size_t kMaxCapitalWord = 4;
  return part.size() <= kMaxCapitalWord && std::all_of(part.begin(), part.end(), upper_letter);
}

// One letter and digit change inside a part is a version or a build
// ("v2", "rc1", "x86"): short parts of that kind count as words.
bool is_version_part(std::string_view part) {
  constexpr size_t kMaxShortPart = 5;
  constexpr size_t kMaxNamedNumber = 8;
  if (part.size() <= kMaxShortPart) return true;
  // A name and a number: "ed25519", "sha256", "build42".
  size_t letters = 0;
  while (letters < part.size() && part[letters] >= 'a' && part[letters] <= 'z') ++letters;
  return part.size() <= kMaxNamedNumber && letters > 0 &&
         std::all_of(part.begin() + static_cast<std::ptrdiff_t>(letters), part.end(), is_ascii_digit);
}

}  // namespace

bool is_wordy(std::string_view text) {
  auto is_joiner = [](char c) {
    return c == '-' || c == '_' || c == '.' || c == '/' || c == '+' || c == '=' || c == ':' || c == '~';
  };
  size_t parts = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !is_joiner(text[end])) ++end;
    std::string_view part = text.substr(start, end - start);
    if (!is_word_part(part) && !is_version_part(part)) return false;
    if (!part.empty()) ++parts;
    if (end == text.size()) break;
    start = end + 1;
  }
  return parts >= 2;
}

bool is_hex_digest(std::string_view text) {
  constexpr size_t kDigestLengths[] = {40, 64, 128};
  if (std::find(std::begin(kDigestLengths), std::end(kDigestLengths), text.size()) ==
      std::end(kDigestLengths))
    return false;
  bool lower_hex = std::all_of(text.begin(), text.end(),
                               [](char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f'); });
  bool upper_hex = std::all_of(text.begin(), text.end(),
                               [](char c) { return is_ascii_digit(c) || (c >= 'A' && c <= 'F'); });
  return lower_hex || upper_hex;
}

namespace {

// The byte values a text holds, a bit each, and how often each occurs.
template <class Count>
double entropy_of_counts(std::string_view bytes) {
  std::array<Count, 256> counts{};
  std::array<uint64_t, 4> present{};
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    ++counts[u];
    present[u >> 6] |= uint64_t{1} << (u & 63);
  }
  // The byte values in ascending order, as a walk of all 256 counts takes
  // them: the sum is made of the same terms in the same order, so it is the
  // same number to the last bit.
  const double n = static_cast<double>(bytes.size());
  double entropy = 0.0;
  for (size_t word = 0; word < present.size(); ++word) {
    for (uint64_t bits = present[word]; bits != 0; bits &= bits - 1) {
      const size_t value = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      const double p = static_cast<double>(counts[value]) / n;
      entropy -= p * std::log2(p);
    }
  }
  return entropy;
}

}  // namespace

double shannon_entropy(std::string_view bytes) {
  if (bytes.empty()) return 0.0;
  // A value is a few dozen bytes: byte counts, and a walk of the values it
  // holds rather than of all 256, which cost more than the rest of its
  // checks together.
  constexpr size_t kMaxByteCounted = 255;
  return bytes.size() <= kMaxByteCounted ? entropy_of_counts<uint8_t>(bytes)
                                         : entropy_of_counts<size_t>(bytes);
}

namespace {

bool is_lower_word(std::string_view part, size_t min_chars) {
  return part.size() >= min_chars && std::all_of(part.begin(), part.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
         });
}

bool is_lower_hex(std::string_view part) {
  return !part.empty() && std::all_of(part.begin(), part.end(),
                                      [](char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f'); });
}

// Calls visit(part) for each part of text between the separators, empty
// ones included; visit returns false to stop. Returns the number of
// separators passed.
template <class Visit>
size_t for_each_part(std::string_view text, std::string_view separators, Visit&& visit) {
  size_t separators_seen = 0;
  size_t start = 0;
  while (true) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    if (!visit(text.substr(start, end - start))) return separators_seen;
    if (end == text.size()) return separators_seen;
    ++separators_seen;
    start = end + 1;
  }
}

// Path segments that are words: "var", "lib", "resourceGroups".
bool is_path_of_words(std::string_view text) {
  constexpr size_t kMinWordSegments = 2;
  constexpr size_t kMinSegmentLetters = 3;
  size_t words = 0;
  const size_t slashes = for_each_part(text, "/", [&](std::string_view segment) {
    words += is_lower_word(segment, kMinSegmentLetters) ? 1 : 0;
    return true;
  });
  return slashes >= 2 && words >= kMinWordSegments;
}

// "3.12", "1.0.2": digits, a dot, digits.
bool holds_dotted_number(std::string_view text) {
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '.' && is_ascii_digit(text[i - 1]) && is_ascii_digit(text[i + 1])) return true;
  }
  return false;
}

// "evt_1NqXz…", "price_1Mo…", "sg-0ed50a…", "vpc-0a1b…": a type word of
// lower-case letters, then the object's id, mixed-case letters and digits
// or hexadecimal digits.
bool is_typed_object_id(std::string_view text) {
  constexpr size_t kMaxTypeChars = 8;
  size_t joint = text.find_first_of("_-");
  if (joint == std::string_view::npos || joint == 0 || joint > kMaxTypeChars) return false;
  std::string_view type = text.substr(0, joint);
  std::string_view id = text.substr(joint + 1);
  if (!std::all_of(type.begin(), type.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return false;
  constexpr size_t kMinIdChars = 8;
  constexpr size_t kMaxIdChars = 32;
  if (id.size() < kMinIdChars || id.size() > kMaxIdChars) return false;
  if (text[joint] == '-') return is_lower_hex(id);
  return std::all_of(id.begin(), id.end(), [](char c) { return is_ascii_letter(c) || is_ascii_digit(c); });
}

// A head of at least three word parts before the last joiner
// ("ocid1.instance.oc1.eu-frankfurt-1.…"), or parts that are all words,
// numbers and one short commit hash ("build-43013126-e856d49").
bool has_wordy_head(std::string_view text) {
  constexpr size_t kMinHeadParts = 3;
  size_t last = text.find_last_of(".:/");
  if (last == std::string_view::npos || last == 0) return false;
  std::string_view head = text.substr(0, last);
  size_t parts = 1 + static_cast<size_t>(std::count_if(head.begin(), head.end(), [](char c) {
                   return c == '.' || c == '-' || c == '_' || c == ':' || c == '/';
                 }));
  return parts >= kMinHeadParts && is_wordy(head);
}

bool is_build_name(std::string_view text) {
  constexpr size_t kMinHashChars = 7;
  constexpr size_t kMaxHashChars = 12;
  size_t hashes = 0;
  size_t words = 0;
  bool other = false;
  for_each_part(text, "-_.+", [&](std::string_view part) {
    bool number = !part.empty() && std::all_of(part.begin(), part.end(), is_ascii_digit);
    if (is_lower_word(part, 2))
      ++words;
    else if (!number && is_lower_hex(part) && part.size() >= kMinHashChars && part.size() <= kMaxHashChars)
      ++hashes;
    else if (!number)
      other = true;
    return !other;
  });
  return !other && words >= 1 && hashes == 1;
}

// "session_tjyhxd9n.log", "IMG_8841.jpeg": one dot, then an extension of
// two to four lower-case letters.
bool is_file_name(std::string_view text) {
  constexpr size_t kMinExtension = 2;
  constexpr size_t kMaxExtension = 4;
  size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || text.find('.', dot + 1) != std::string_view::npos)
    return false;
  std::string_view extension = text.substr(dot + 1);
  return extension.size() >= kMinExtension && extension.size() <= kMaxExtension &&
         std::all_of(extension.begin(), extension.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

bool names_a_resource(std::string_view text) {
  return is_path_of_words(text) || holds_dotted_number(text) || is_typed_object_id(text) ||
         has_wordy_head(text) || is_build_name(text) || is_file_name(text);
}

bool is_in_colon_joined_name(std::string_view text, Span value) {
  constexpr size_t kMinColons = 2;
  size_t colons = 0;
  for (size_t i = value.start; i > 0; --i) {
    char c = text[i - 1];
    if (c == ' ' || c == '\t' || c == '\n' || c == '"' || c == '\'') break;
    colons += c == ':' ? 1 : 0;
  }
  return colons >= kMinColons;
}

bool looks_like_token_value(std::string_view value) {
  return has_ascii_digit_and_letter(value) && shannon_entropy(value) > kTokenValueMinEntropy &&
         !is_wordy(value) && !is_placeholder_value(value);
}

size_t token_run_end(std::string_view text, size_t end) {
  // A widened format adds a short suffix; the walk goes no further than
  // that, so a text that is one long run of token-like pieces costs each
  // match a constant instead of the rest of the run.
  constexpr size_t kMaxTail = 256;
  const size_t limit = std::min(text.size(), end + kMaxTail);
  auto is_alnum = [](char c) { return is_ascii_letter(c) || is_ascii_digit(c); };
  while (end + 1 < limit && (text[end] == '.' || text[end] == '-' || text[end] == '_') &&
         is_alnum(text[end + 1])) {
    ++end;
    while (end < limit && (is_alnum(text[end]) || text[end] == '_')) ++end;
  }
  // Base64url bodies may end in "-" or "_", which a shape's closing word
  // boundary leaves out.
  while (end < limit && (text[end] == '-' || text[end] == '_')) ++end;
  return end;
}

bool is_basic_credentials(std::string_view base64) {
  while (!base64.empty() && base64.back() == '=') base64.remove_suffix(1);
  // Four characters carry three bytes; a lone character in the last group
  // carries none, so such a length is not Base64.
  constexpr size_t kGroup = 4;
  if (base64.empty() || base64.size() % kGroup == 1) return false;
  std::string decoded;
  uint32_t bits = 0;
  int held = 0;
  for (char c : base64) {
    int v = base64_value(c);
    if (v < 0) return false;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      decoded.push_back(static_cast<char>((bits >> held) & 0xFFu));
    }
  }
  if (!is_valid_utf8(decoded)) return false;
  bool printable = std::all_of(decoded.begin(), decoded.end(), [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x20 && u != 0x7F;
  });
  size_t colon = decoded.find(':');
  return printable && colon != std::string::npos && colon > 0 && colon + 1 < decoded.size();
}

}  // namespace fenx
