#include "extraction/text_encoding.h"

#include "util/byte_order.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

constexpr size_t kMarkBytes = 2;
constexpr size_t kUnitBytes = 2;
constexpr char32_t kHighSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateEnd = 0xE000;
constexpr char32_t kSupplementaryFirst = 0x10000;
constexpr int kSurrogateShift = 10;

bool is_high_surrogate(char32_t unit) { return unit >= kHighSurrogateFirst && unit < kLowSurrogateFirst; }
bool is_low_surrogate(char32_t unit) { return unit >= kLowSurrogateFirst && unit < kSurrogateEnd; }

char32_t unit_at(std::string_view bytes, size_t at, Utf16Order order) {
  return order == Utf16Order::little_endian ? le16_at(bytes, at) : be16_at(bytes, at);
}

constexpr char32_t kReplacementCharacter = 0xFFFD;
// A text may hold this many flaws, and one more per kUnitsPerFlaw code units:
// an odd byte at the end, a lone surrogate, a U+0000. Binary data behind an
// FF FE or FE FF start has flaws all over (about one unit in thirty is a
// surrogate, and they rarely pair).
constexpr size_t kFlawsAlways = 1;
constexpr size_t kUnitsPerFlaw = 1024;

size_t allowed_flaws(std::string_view bytes) {
  return kFlawsAlways + (bytes.size() - kMarkBytes) / kUnitBytes / kUnitsPerFlaw;
}

// Walks the code units after the mark, handing each scalar value to `emit`
// and U+FFFD for each flaw (an odd byte at the end, a lone surrogate, a
// U+0000); stops once more than `max_flaws` were met. Returns the flaws met.
template <class Emit>
size_t walk_units(std::string_view bytes, Utf16Order order, size_t max_flaws, Emit&& emit) {
  size_t flaws = 0;
  auto flaw = [&] {
    ++flaws;
    emit(kReplacementCharacter);
  };
  const size_t whole_end = bytes.size() - (bytes.size() - kMarkBytes) % kUnitBytes;
  for (size_t at = kMarkBytes; at < whole_end && flaws <= max_flaws; at += kUnitBytes) {
    char32_t unit = unit_at(bytes, at, order);
    if (unit == 0 || is_low_surrogate(unit)) {
      flaw();
      continue;
    }
    if (is_high_surrogate(unit)) {
      const bool paired =
          at + kUnitBytes < whole_end && is_low_surrogate(unit_at(bytes, at + kUnitBytes, order));
      if (!paired) {
        flaw();
        continue;
      }
      at += kUnitBytes;
      unit = kSupplementaryFirst + ((unit - kHighSurrogateFirst) << kSurrogateShift) +
             (unit_at(bytes, at, order) - kLowSurrogateFirst);
    }
    emit(unit);
  }
  if (whole_end != bytes.size() && flaws <= max_flaws) flaw();
  return flaws;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::optional<Utf16Order> marked_order(std::string_view bytes) {
  if (bytes.size() < kMarkBytes) return std::nullopt;
  if (byte_at(bytes, 0) == 0xFF && byte_at(bytes, 1) == 0xFE) return Utf16Order::little_endian;
  if (byte_at(bytes, 0) == 0xFE && byte_at(bytes, 1) == 0xFF) return Utf16Order::big_endian;
  return std::nullopt;
}

}  // namespace

std::optional<Utf16Order> utf16_text_order(std::string_view bytes) {
  std::optional<Utf16Order> order = marked_order(bytes);
  if (!order) return std::nullopt;
  const size_t allowed = allowed_flaws(bytes);
  if (walk_units(bytes, *order, allowed, [](char32_t) {}) > allowed) return std::nullopt;
  return order;
}

std::string decode_file_text(std::string_view bytes) {
  if (std::optional<Utf16Order> order = utf16_text_order(bytes)) {
    std::string text;
    // Most UTF-16 texts take at most as many UTF-8 bytes as UTF-16 bytes.
    text.reserve(bytes.size());
    walk_units(bytes, *order, allowed_flaws(bytes), [&text](char32_t c) { append_utf8(text, c); });
    return text;
  }
  return decode_utf8_lossy(bytes);
}

}  // namespace fenx
