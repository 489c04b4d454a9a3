#include "util/unicode_case.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vandu {
namespace {

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallFinalSigma = 0x03C2;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kCapitalIWithDot = 0x0130;
// The one unconditional lower-case mapping to more than one code point.
constexpr std::string_view kIWithCombiningDot = "i\xCC\x87";

// The 25 code points with the White_Space property, the same set that unicode_space.h names.
constexpr auto kWhiteSpace = std::to_array<char32_t>(
    {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
     0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000});

// Word-internal punctuation that, like marks and modifiers, is skipped when
// deciding whether a sigma ends a word.
constexpr auto kCaseIgnorablePunctuation =
    std::to_array<char32_t>({0x0027, 0x002E, 0x003A, 0x00B7, 0x0387, 0x055F, 0x05F4, 0x2018, 0x2019, 0x2024,
                             0x2027, 0xFE13, 0xFE52, 0xFE55, 0xFF07, 0xFF0E});

struct Decoded {
  char32_t code_point;  // meaningful only when valid
  std::size_t length;   // bytes taken, at least 1
  bool valid;
};

Decoded decode_at(std::string_view text, std::size_t i) {
  utf8proc_int32_t code_point = 0;
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i);
  const utf8proc_ssize_t taken =
      utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - i), &code_point);
  // utf8proc_iterate returns a negative code for a bad or cut sequence; the one-byte step lets
  // callers go on with the next byte.
  if (taken <= 0) return {0, 1, false};
  return {static_cast<char32_t>(code_point), static_cast<std::size_t>(taken), true};
}

// The code point that ends just before byte `end`, found by walking back over
// continuation bytes.
Decoded decode_before(std::string_view text, std::size_t end) {
  // Requires end > 0, which both callers check. The walk goes back over at most three continuation
  // bytes, the most a four-byte sequence has. The decoded sequence must end exactly at end: for
  // "a\x80" the walk stops at "a", which decodes as one byte ending short of end, so the result is
  // invalid.
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  Decoded decoded = decode_at(text, start);
  if (!decoded.valid || start + decoded.length != end) return {0, 1, false};
  return decoded;
}

void append_utf8(std::string& out, char32_t code_point) {
  std::array<utf8proc_uint8_t, 4> buffer{};
  const utf8proc_ssize_t length =
      utf8proc_encode_char(static_cast<utf8proc_int32_t>(code_point), buffer.data());
  out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(length));
}

bool is_cased(char32_t code_point) {
  const auto c = static_cast<utf8proc_int32_t>(code_point);
  // A title-case letter (Lt) counts as cased as well as lower- and upper-case letters.
  return utf8proc_islower(c) || utf8proc_isupper(c) || utf8proc_category(c) == UTF8PROC_CATEGORY_LT;
}

// Nonspacing and enclosing marks, format characters, modifier letters and modifier symbols are
// skipped, and so are the listed punctuation marks.
bool is_case_ignorable(char32_t code_point) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code_point))) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_SK:
      return true;
    default:
      return std::find(kCaseIgnorablePunctuation.begin(), kCaseIgnorablePunctuation.end(), code_point) !=
             kCaseIgnorablePunctuation.end();
  }
}

// A cased letter comes first among the non-ignorable code points in the
// direction walked: the test on both sides of a capital sigma.
bool cased_before(std::string_view text, std::size_t end) {
  while (end > 0) {
    const Decoded d = decode_before(text, end);
    // A bad byte ends the search as not cased, so a sigma next to invalid UTF-8 takes the ordinary
    // form on that side.
    if (!d.valid) return false;
    if (!is_case_ignorable(d.code_point)) return is_cased(d.code_point);
    end -= d.length;
  }
  return false;
}

bool cased_after(std::string_view text, std::size_t start) {
  while (start < text.size()) {
    const Decoded d = decode_at(text, start);
    if (!d.valid) return false;
    if (!is_case_ignorable(d.code_point)) return is_cased(d.code_point);
    start += d.length;
  }
  return false;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string unicode_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Most stored tag lists are ASCII; the per-row SQL function leans on this.
  if (is_ascii(text)) {
    for (char c : text) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  }
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode_at(text, i);
    if (!d.valid) {
      // The invalid byte is copied as it is, and the loop moves on by one byte.
      out += text[i];
    } else if (d.code_point == kCapitalIWithDot) {
      out += kIWithCombiningDot;
    } else if (d.code_point == kCapitalSigma) {
      // Final only when a cased letter comes before and none after, skipping ignorables. "ΟΔΟΣ"
      // and "ΑΣ." end in ς, while a lone "Σ" or "ΣΑ" gets σ because nothing cased precedes it.
      const bool final = cased_before(text, i) && !cased_after(text, i + d.length);
      append_utf8(out, final ? kSmallFinalSigma : kSmallSigma);
    } else {
      append_utf8(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(d.code_point))));
    }
    i += d.length;
  }
  return out;
}

bool is_unicode_white_space(char32_t code_point) {
  return std::find(kWhiteSpace.begin(), kWhiteSpace.end(), code_point) != kWhiteSpace.end();
}

namespace {

bool space_at(std::string_view text, std::size_t i, std::size_t& length) {
  const Decoded d = decode_at(text, i);
  // length is set even for an invalid byte (to 1), so split_unicode_space always advances.
  length = d.length;
  return d.valid && is_unicode_white_space(d.code_point);
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t start = 0, length = 0;
  while (start < text.size() && space_at(text, start, length)) start += length;
  std::size_t end = text.size();
  while (end > start) {
    const Decoded d = decode_before(text, end);
    // An invalid byte at the end stops the trim, so any white space before it stays.
    if (!d.valid || !is_unicode_white_space(d.code_point)) break;
    end -= d.length;
  }
  return text.substr(start, end - start);
}

std::vector<std::string_view> split_unicode_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0, i = 0, length = 0;
  while (i < text.size()) {
    if (space_at(text, i, length)) {
      if (i > start) pieces.push_back(text.substr(start, i - start));
      i += length;
      start = i;
    } else {
      i += length;
    }
  }
  if (i > start) pieces.push_back(text.substr(start, i - start));
  return pieces;
}

namespace {

std::string canonical_form(std::string_view text, utf8proc_option_t form) {
  utf8proc_uint8_t* mapped = nullptr;
  const utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                               static_cast<utf8proc_ssize_t>(text.size()), &mapped,
                                               static_cast<utf8proc_option_t>(UTF8PROC_STABLE | form));
  // A negative length is a utf8proc error code, such as one for invalid UTF-8; the input is then
  // returned unchanged.
  if (length < 0) return std::string(text);
  std::string out(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
  // utf8proc_map allocates the result with malloc, so it is freed once it has been copied into
  // out.
  std::free(mapped);
  return out;
}

}  // namespace

std::string unicode_composed(std::string_view text) { return canonical_form(text, UTF8PROC_COMPOSE); }

std::string unicode_decomposed(std::string_view text) { return canonical_form(text, UTF8PROC_DECOMPOSE); }

}  // namespace vandu
