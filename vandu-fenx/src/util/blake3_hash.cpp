/*
 * Wraps the BLAKE3 C hasher and turns its 32-byte digest into 64 lower-case hex characters.
 */
#include "util/blake3_hash.h"

namespace fenx {

namespace {
std::string to_hex(const uint8_t* digest, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    // High nibble first, so byte 0x0f becomes "0f".
    out[2 * i] = kDigits[digest[i] >> 4];
    out[2 * i + 1] = kDigits[digest[i] & 15];
  }
  return out;
}
}  // namespace

Blake3Hasher::Blake3Hasher() { blake3_hasher_init(&state_); }

void Blake3Hasher::update(const void* data, size_t size) { blake3_hasher_update(&state_, data, size); }

std::string Blake3Hasher::finish_hex() const {
  uint8_t digest[BLAKE3_OUT_LEN];
  // Finalizing leaves the state unchanged, so more updates may follow.
  blake3_hasher_finalize(&state_, digest, BLAKE3_OUT_LEN);
  return to_hex(digest, BLAKE3_OUT_LEN);
}

std::string blake3_hex(const void* data, size_t size) {
  Blake3Hasher h;
  h.update(data, size);
  return h.finish_hex();
}

}  // namespace fenx
