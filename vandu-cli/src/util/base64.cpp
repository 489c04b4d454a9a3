/*
 * Encodes bytes as padded base64: each 3 bytes become four 6-bit indexes into the alphabet, and a
 * 1- or 2-byte tail is padded.
 */
#include "util/base64.h"

namespace vandu {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  // Four output characters per started group. For example, 4 bytes reserve (4+2)/3*4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t group = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(group >> shift) & 0x3F];
  }
  const std::size_t left = bytes.size() - i;
  if (left == 0) return out;
  // One leftover byte yields two characters and two pads; two leftover bytes yield three
  // characters and one pad.
  const uint32_t group = (byte(i) << 16) | (left == 2 ? byte(i + 1) << 8 : 0);
  out += kAlphabet[(group >> 18) & 0x3F];
  out += kAlphabet[(group >> 12) & 0x3F];
  out += left == 2 ? kAlphabet[(group >> 6) & 0x3F] : kPad;
  out += kPad;
  return out;
}

}  // namespace vandu
