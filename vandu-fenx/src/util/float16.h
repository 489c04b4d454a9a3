#pragma once
// Half-precision floats as the models exchange them: 16-bit patterns
// (IEEE 754 binary16) read into 32-bit floats and written from them.
#include <cstdint>

namespace fenx {

// Exact: every half value, subnormals, infinities and NaN included, has a
// float with the same value (a NaN stays a NaN).
float half_to_float(uint16_t bits);

// The nearest half, ties to even; values beyond the half range become
// infinities and a NaN stays a NaN.
uint16_t float_to_half(float value);

}  // namespace fenx
