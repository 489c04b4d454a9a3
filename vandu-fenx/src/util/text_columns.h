#pragma once
// Small text helpers for the lines fenx prints for people: minimum field
// widths counted in characters, fixed decimals and joined lists.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace fenx {

// Pads with blanks up to `width` characters (Unicode scalars); longer values
// are returned whole.
std::string pad_right(std::string_view text, size_t width);
std::string pad_left(std::string_view text, size_t width);

// Fixed-point with `decimals` digits, rounded from the exact value held (an
// exact tie goes to the even digit); a value that is not a number is "NaN".
std::string fixed(double value, int decimals);

// The members in order with `separator` between them; empty for none.
std::string join(std::span<const std::string> items, std::string_view separator);

}  // namespace fenx
