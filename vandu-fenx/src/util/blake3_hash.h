#pragma once
// BLAKE3 digests as lower-case hexadecimal text: item identifiers, vector
// references and cache fingerprints.
#include <blake3.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace fenx {

std::string blake3_hex(const void* data, size_t size);
inline std::string blake3_hex(std::string_view bytes) { return blake3_hex(bytes.data(), bytes.size()); }

// Incremental form for data that arrives in pieces.
class Blake3Hasher {
 public:
  Blake3Hasher();
  void update(const void* data, size_t size);
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
  std::string finish_hex() const;

 private:
  blake3_hasher state_;
};

}  // namespace fenx
