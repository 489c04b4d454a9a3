#include "util/float16.h"

#include <bit>

namespace fenx {

namespace {
constexpr uint32_t kHalfSignBit = 0x8000;
constexpr uint32_t kHalfExponentMask = 0x1F;
constexpr uint32_t kHalfMantissaMask = 0x3FF;
constexpr uint32_t kHalfImplicitBit = 0x400;
constexpr int kHalfMantissaBits = 10;
constexpr int kMantissaWidening = 23 - kHalfMantissaBits;
// Half exponents are biased by 15, float exponents by 127.
constexpr uint32_t kExponentRebias = 127 - 15;
constexpr uint32_t kFloatExponentAllOnes = 0xFF;
}  // namespace

float half_to_float(uint16_t bits) {
  const uint32_t sign = (bits & kHalfSignBit) << 16;
  const uint32_t exponent = (bits >> kHalfMantissaBits) & kHalfExponentMask;
  uint32_t mantissa = bits & kHalfMantissaMask;
  uint32_t out = sign;
  if (exponent == kHalfExponentMask) {
    // Infinity or NaN; the payload is kept so a NaN stays a NaN.
    out |= (kFloatExponentAllOnes << 23) | (mantissa << kMantissaWidening);
  } else if (exponent != 0) {
    out |= ((exponent + kExponentRebias) << 23) | (mantissa << kMantissaWidening);
  } else if (mantissa != 0) {
    // A subnormal half is a normal float: shift the leading one into the
    // implicit position and lower the exponent by the same amount.
    uint32_t float_exponent = kExponentRebias + 1;
    while ((mantissa & kHalfImplicitBit) == 0) {
      mantissa <<= 1;
      --float_exponent;
    }
    out |= (float_exponent << 23) | ((mantissa & kHalfMantissaMask) << kMantissaWidening);
  }
  return std::bit_cast<float>(out);
}

uint16_t float_to_half(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const uint32_t sign = (bits >> 16) & kHalfSignBit;
  const uint32_t exponent = (bits >> 23) & kFloatExponentAllOnes;
  const uint32_t mantissa = bits & 0x7FFFFF;
  if (exponent == kFloatExponentAllOnes) {
    // Infinity, or a NaN with a quiet bit set so that no payload is lost.
    return static_cast<uint16_t>(sign | (kHalfExponentMask << kHalfMantissaBits) |
                                 (mantissa ? 0x200 | (mantissa >> kMantissaWidening) : 0));
  }
  const int half_exponent = static_cast<int>(exponent) - static_cast<int>(kExponentRebias);
  if (half_exponent >= static_cast<int>(kHalfExponentMask))
    return static_cast<uint16_t>(sign | (kHalfExponentMask << kHalfMantissaBits));
  uint32_t significand = mantissa | (exponent ? 0x800000 : 0);
  // Normal halves keep 10 of the 23 bits; subnormals lose one more bit per
  // step below the smallest normal exponent.
  int shift = kMantissaWidening;
  uint32_t out_exponent = static_cast<uint32_t>(half_exponent);
  if (half_exponent <= 0) {
    shift += 1 - half_exponent;
    out_exponent = 0;
    if (shift > 24) return static_cast<uint16_t>(sign);
  } else {
    significand &= 0x7FFFFF;
  }
  uint32_t kept = significand >> shift;
  const uint32_t rest = significand & ((1u << shift) - 1);
  const uint32_t half_way = 1u << (shift - 1);
  if (rest > half_way || (rest == half_way && (kept & 1))) ++kept;
  // A carry out of the mantissa moves to the next exponent, which the
  // addition below does by itself (up to infinity).
  return static_cast<uint16_t>(sign | ((out_exponent << kHalfMantissaBits) + kept));
}

}  // namespace fenx
