#include "util/text_columns.h"

#include <cmath>
#include <cstdio>

#include "util/unicode_space.h"

namespace fenx {

std::string pad_right(std::string_view text, size_t width) {
  std::string out(text);
  const size_t count = scalar_count(text);
  if (count < width) out.append(width - count, ' ');
  return out;
}

std::string pad_left(std::string_view text, size_t width) {
  const size_t count = scalar_count(text);
  if (count >= width) return std::string(text);
  return std::string(width - count, ' ') + std::string(text);
}

std::string fixed(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // glibc's printf converts the exact binary value and breaks exact ties to
  // even, which is the rounding people are shown everywhere in fenx.
  char text[512];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string join(std::span<const std::string> items, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

}  // namespace fenx
