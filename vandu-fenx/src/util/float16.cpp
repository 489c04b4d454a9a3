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

}  // namespace fenx
