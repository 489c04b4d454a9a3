#pragma once
// A UTF-8 text narrowed to one byte per character, for the engine's byte
// mode. Every ASCII character stays itself; every other character becomes
// one byte above ASCII that stands for its class as the engine's Unicode
// mode sees it: a decimal digit, another word character, white space, or
// anything else. A pattern of ASCII characters that asks of a character
// outside ASCII nothing but its class (\d, \w, \s, \b, their negations, `.`
// and negated classes) then finds on the narrowed text, in the byte mode
// whose character tables give the stand-ins those classes, exactly the
// matches it finds on the text in Unicode mode, offsets mapped back: one
// stand-in byte is one character, so repetition counts and the characters
// around a word boundary are the same.
//
// Texts that cannot be narrowed so: invalid UTF-8 (the engine's matches do
// not cross invalid bytes, which a narrowed text cannot show) and texts with
// a character whose classes are not one of the four.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenx {

// The classes of a character outside ASCII as the engine sees them.
struct WideCharClass {
  bool digit = false;  // \d
  bool word = false;   // \w
  bool space = false;  // \s
  // Caseless matching takes it for an ASCII letter (as U+212A for k).
  bool folds_onto_ascii = false;
};

// The stand-in bytes; none is ASCII, none occurs in a narrowed text otherwise.
inline constexpr unsigned char kNarrowWord = 0x80;   // \w, not \d
inline constexpr unsigned char kNarrowDigit = 0x81;  // \d (and so \w)
inline constexpr unsigned char kNarrowSpace = 0x82;  // \s
inline constexpr unsigned char kNarrowOther = 0x83;  // none of them

// `\d`, `\s` and `\w` of one byte of an all-ASCII or a narrowed text, as
// the engine's Unicode mode answers them for the character it stands for.
constexpr bool narrow_is_digit(char c) {
  return (c >= '0' && c <= '9') || static_cast<unsigned char>(c) == kNarrowDigit;
}
constexpr bool narrow_is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || static_cast<unsigned char>(c) == kNarrowSpace;
}
constexpr bool narrow_is_word(char c) {
  return narrow_is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         static_cast<unsigned char>(c) == kNarrowWord;
}

struct NarrowText {
  std::string bytes;
  // For each character outside ASCII, in order: its index in bytes, where it
  // starts in the text, and how many bytes longer the text is than bytes up
  // to its end. ASCII stretches between them map one to one.
  std::vector<uint32_t> wide_at;
  std::vector<uint32_t> wide_start;
  std::vector<uint32_t> shift;
  // The text holds a character that caseless matching takes for an ASCII
  // letter; caseless patterns must not run on the narrowed text.
  bool folds_onto_ascii = false;
  // The text holds a character outside ASCII that is a digit; one that is
  // white space.
  bool wide_digit = false;
  bool wide_space = false;

  // Where the character of bytes[index] starts in the text (the text's size
  // for bytes.size()).
  size_t text_offset(size_t index) const;
  // The index of the first narrowed byte whose character starts at or after
  // `offset` in the text.
  size_t narrow_offset(size_t offset) const;

  // Nothing when the text cannot be narrowed (see above) or is too long for
  // the offsets. classify(c) gives the classes of a character outside ASCII.
  template <class Classify>
  static std::optional<NarrowText> of(std::string_view text, Classify&& classify);
};

// NarrowText::text_offset for indexes asked in increasing order, as a
// scanner's successive matches ask them: the wide characters before the
// index are counted on from the last answer, so a pass over a text walks
// them once instead of halving their list for every match. An index below
// the last one is found by halving.
class NarrowOffsetCursor {
 public:
  explicit NarrowOffsetCursor(const NarrowText& narrow) : narrow_(&narrow) {}
  size_t text_offset(size_t index) {
    const std::vector<uint32_t>& at = narrow_->wide_at;
    if (before_ > 0 && at[before_ - 1] >= index) {
      before_ = static_cast<size_t>(
          std::lower_bound(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(before_), index) -
          at.begin());
    }
    while (before_ < at.size() && at[before_] < index) ++before_;
    return index + (before_ == 0 ? 0 : narrow_->shift[before_ - 1]);
  }

 private:
  const NarrowText* narrow_;
  size_t before_ = 0;  // the wide characters whose index lies below the last index asked
};

// One UTF-8 character outside ASCII at text[i]: its code point and length,
// or a length of 0 when the bytes there are not valid UTF-8.
struct DecodedChar {
  char32_t code_point = 0;
  size_t length = 0;
};
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF,
// which is what the engine takes for valid. Inline: a text of another script
// asks it of nearly every character.
inline DecodedChar decode_wide_char(std::string_view text, size_t i) {
  const size_t left = text.size() - i;
  const auto b0 = static_cast<unsigned char>(text[i]);
  auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  auto is_continuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && is_continuation(at(1))) {
    return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (at(1) & 0x3F)), 2};
  }
  if (b0 >= 0xE0 && b0 <= 0xEF && left >= 3 && is_continuation(at(1)) && is_continuation(at(2))) {
    const char32_t c = static_cast<char32_t>(((b0 & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F));
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return {};
    return {c, 3};
  }
  if (b0 >= 0xF0 && b0 <= 0xF4 && left >= 4 && is_continuation(at(1)) && is_continuation(at(2)) &&
      is_continuation(at(3))) {
    const char32_t c = static_cast<char32_t>(((b0 & 0x07) << 18) | ((at(1) & 0x3F) << 12) |
                                             ((at(2) & 0x3F) << 6) | (at(3) & 0x3F));
    if (c < 0x10000 || c > 0x10FFFF) return {};
    return {c, 4};
  }
  return {};
}

// The first byte above ASCII at or after i, or the size.
size_t next_wide_byte(std::string_view text, size_t i);

template <class Classify>
std::optional<NarrowText> NarrowText::of(std::string_view text, Classify&& classify) {
  if (text.size() >= UINT32_MAX) return std::nullopt;
  NarrowText narrow;
  narrow.bytes.reserve(text.size());
  size_t i = 0;
  uint32_t shift = 0;
  while (i < text.size()) {
    // In a text of another script one wide character mostly follows
    // another; the search for the next one is made only after ASCII.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      const size_t wide = next_wide_byte(text, i);
      narrow.bytes.append(text.data() + i, wide - i);
      if (wide == text.size()) break;
      i = wide;
    }
    const DecodedChar c = decode_wide_char(text, i);
    if (c.length == 0) return std::nullopt;
    const WideCharClass k = classify(c.code_point);
    unsigned char stand_in = kNarrowOther;
    if (k.digit) {
      if (!k.word || k.space) return std::nullopt;
      stand_in = kNarrowDigit;
    } else if (k.word) {
      if (k.space) return std::nullopt;
      stand_in = kNarrowWord;
    } else if (k.space) {
      stand_in = kNarrowSpace;
    }
    narrow.folds_onto_ascii = narrow.folds_onto_ascii || k.folds_onto_ascii;
    narrow.wide_digit = narrow.wide_digit || k.digit;
    narrow.wide_space = narrow.wide_space || k.space;
    narrow.wide_at.push_back(static_cast<uint32_t>(narrow.bytes.size()));
    narrow.wide_start.push_back(static_cast<uint32_t>(i));
    shift += static_cast<uint32_t>(c.length - 1);
    narrow.shift.push_back(shift);
    narrow.bytes.push_back(static_cast<char>(stand_in));
    i += c.length;
  }
  return narrow;
}

}  // namespace fenx
