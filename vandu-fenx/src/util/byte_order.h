#pragma once
// Reading little- and big-endian integers out of a byte string. Callers check
// the bounds first. Usable in constant expressions (four-character codes).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fenx {

constexpr uint8_t byte_at(std::string_view b, size_t at) { return static_cast<uint8_t>(b[at]); }
constexpr uint16_t le16_at(std::string_view b, size_t at) {
  return static_cast<uint16_t>(byte_at(b, at) | (byte_at(b, at + 1) << 8));
}
constexpr uint32_t le32_at(std::string_view b, size_t at) {
  return le16_at(b, at) | (static_cast<uint32_t>(le16_at(b, at + 2)) << 16);
}
constexpr uint16_t be16_at(std::string_view b, size_t at) {
  return static_cast<uint16_t>((byte_at(b, at) << 8) | byte_at(b, at + 1));
}
constexpr uint32_t be32_at(std::string_view b, size_t at) {
  return (static_cast<uint32_t>(be16_at(b, at)) << 16) | be16_at(b, at + 2);
}

}  // namespace fenx
