#include "stage_b/ocr/latin_line.h"

#include <array>
#include <cctype>
#include <optional>
#include <string_view>

#include "tokenizer/unicode_chars.h"

namespace fenx {

namespace {

struct Range {
  char32_t first, last;
};

// Scripts whose text uses full-width punctuation as written.
constexpr auto kWideScripts = std::to_array<Range>({
    {0x1100, 0x11FF},    // Hangul Jamo
    {0x3040, 0x30FF},    // Hiragana, Katakana
    {0x3100, 0x312F},    // Bopomofo
    {0x3130, 0x318F},    // Hangul compatibility Jamo
    {0x3400, 0x4DBF},    // Han extension A
    {0x4E00, 0x9FFF},    // Han
    {0xAC00, 0xD7AF},    // Hangul syllables
    {0xF900, 0xFAFF},    // Han compatibility
    {0x20000, 0x3FFFF},  // Han extensions B and later
});

constexpr char32_t kFullWidthFirst = 0xFF01, kFullWidthLast = 0xFF5E, kFullWidthOffset = 0xFEE0;

// Other wide forms the recogniser writes for ASCII.
struct WideForm {
  char32_t wide;
  char ascii;
};
constexpr auto kOtherWideForms = std::to_array<WideForm>({
    {0x3000, ' '},  // ideographic space
    {0x3001, ','},  // ideographic comma
    {0x3002, '.'},  // ideographic full stop
});

bool in_wide_script(char32_t c) {
  for (const Range& r : kWideScripts)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

std::optional<char> ascii_of(char32_t c) {
  if (c >= kFullWidthFirst && c <= kFullWidthLast) return static_cast<char>(c - kFullWidthOffset);
  for (const WideForm& form : kOtherWideForms)
    if (form.wide == c) return form.ascii;
  return std::nullopt;
}

bool takes_space_after(char ascii) { return ascii == ',' || ascii == ';' || ascii == ':'; }

bool is_letter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// A word the recogniser began with a zero for a capital O ("0ctober"): a
// zero, then only lower-case letters, at least this many. Number prefixes
// such as 0x and 0b are written that way.
constexpr size_t kMinLettersAfterZero = 3;

void capital_o_for_zero(std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '0' || (i > 0 && std::isalnum(static_cast<unsigned char>(line[i - 1])))) continue;
    size_t end = i + 1;
    while (end < line.size() && is_lower(line[end])) ++end;
    const bool word_ends = end == line.size() || !std::isalnum(static_cast<unsigned char>(line[end]));
    const bool number_prefix =
        end > i + 1 && (line[i + 1] == 'x' || line[i + 1] == 'b' || line[i + 1] == 'o');
    if (word_ends && !number_prefix && end - i - 1 >= kMinLettersAfterZero) line[i] = 'O';
  }
}

// Letters the recogniser writes for digits that look like them, and the
// digits they stand for inside a number.
struct DigitLike {
  char letter, digit;
};
constexpr auto kDigitLike = std::to_array<DigitLike>({{'l', '1'}, {'I', '1'}, {'O', '0'}, {'o', '0'}});
// Signs that stand between the digits of one number, a time or a date.
constexpr std::string_view kNumberSigns = ".,:/-";
constexpr size_t kMinDigits = 2;

std::optional<char> digit_for(char c) {
  for (const DigitLike& d : kDigitLike)
    if (d.letter == c) return d.digit;
  return std::nullopt;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number written with a letter for a digit ("1l:15", "2O24"): a run of
// digits, number signs and digit-like letters, standing apart from words
// (no other letter touches it) and holding at least two digits, has its
// letters written as the digits they look like.
void digits_for_letters(std::string& line) {
  for (size_t start = 0; start < line.size();) {
    const auto in_run = [&](char c) {
      return is_digit(c) || digit_for(c) || kNumberSigns.find(c) != std::string_view::npos;
    };
    if (!in_run(line[start])) {
      ++start;
      continue;
    }
    size_t end = start;
    size_t digits = 0;
    while (end < line.size() && in_run(line[end])) digits += is_digit(line[end++]) ? 1 : 0;
    const bool apart = (start == 0 || !is_ascii_letter(line[start - 1])) &&
                       (end == line.size() || !is_ascii_letter(line[end]));
    if (apart && digits >= kMinDigits)
      for (size_t i = start; i < end; ++i)
        if (const auto digit = digit_for(line[i])) line[i] = *digit;
    start = end;
  }
}

// A short command-line option read with a zero for its capital O ("-02"
// for "-O2", "-0s" for "-Os"): a word of a dash, a zero and one digit or
// letter. A lone "-0" is an option of its own, and longer words after a
// dash are numbers ("-05:00", "-0.5").
void option_o_for_zero(std::string& line) {
  constexpr size_t kOptionLength = 3;
  for (size_t i = 0; i + kOptionLength <= line.size(); ++i) {
    const bool starts_word = i == 0 || line[i - 1] == ' ';
    const size_t end = i + kOptionLength;
    const bool ends_word = end == line.size() || line[end] == ' ';
    if (starts_word && ends_word && line[i] == '-' && line[i + 1] == '0' &&
        std::isalnum(static_cast<unsigned char>(line[i + 2])))
      line[i + 1] = 'O';
  }
}

}  // namespace

bool is_latin_line(std::string_view line) {
  for (size_t i = 0; i < line.size();)
    if (in_wide_script(tok::next_char(line, i))) return false;
  return true;
}

std::string tidy_latin_line(std::string_view line) {
  if (!is_latin_line(line)) return std::string(line);
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size();) {
    const char32_t c = tok::next_char(line, i);
    const std::optional<char> ascii = ascii_of(c);
    if (!ascii) {
      tok::append_utf8(out, c);
      continue;
    }
    out.push_back(*ascii);
    if (takes_space_after(*ascii) && i < line.size()) {
      size_t peek = i;
      if (is_letter(tok::next_char(line, peek))) out.push_back(' ');
    }
  }
  capital_o_for_zero(out);
  digits_for_letters(out);
  option_o_for_zero(out);
  return out;
}

}  // namespace fenx
