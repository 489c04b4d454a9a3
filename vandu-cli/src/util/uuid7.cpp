/*
 * Builds version 7 UUID strings from a millisecond clock and a random source, both of which can be
 * injected. next() keeps the last millisecond it used and a 74-bit counter split into rand_a_ (12
 * bits) and rand_b_ (62 bits). A later millisecond reseeds the counter, the same or an earlier
 * millisecond increments it, and an exhausted counter moves on to the next millisecond. The
 * timestamp, version, counter and variant are then packed into 16 bytes for format_uuid. new_uuid7
 * shares one function-local generator.
 */
#include "util/uuid7.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <random>

namespace vandu {
namespace {

constexpr uint16_t kRandAMask = 0x0FFF;
// 62 bits for rand_b_ leave the top two bits of byte 8 for the variant.
constexpr uint64_t kRandBMask = (uint64_t{1} << 62) - 1;
constexpr uint64_t kTimestampMask = (uint64_t{1} << 48) - 1;
constexpr uint8_t kVersionBits = 0x70;
constexpr uint8_t kVariantBits = 0x80;

uint64_t system_milliseconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

void kernel_random(uint8_t* buffer, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    // A return of 0, or an interruption by a signal (EINTR), goes round the loop and tries again.
    const ssize_t got = getrandom(buffer + filled, size - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      // Only kernels without getrandom get here; the uid still needs its bits.
      std::random_device device;
      for (; filled < size; ++filled) buffer[filled] = static_cast<uint8_t>(device());
    }
  }
}

}  // namespace

Uuid7Generator::Uuid7Generator() : Uuid7Generator(system_milliseconds, kernel_random) {}

Uuid7Generator::Uuid7Generator(Clock clock, RandomFill random)
    : clock_(std::move(clock)), random_(std::move(random)) {}

void Uuid7Generator::reseed() {
  uint8_t bits[10] = {};
  random_(bits, sizeof bits);
  // Of the 10 random bytes, the first two give rand_a_ cut to 12 bits, and the other eight give 64
  // bits cut to 62 for rand_b_.
  rand_a_ = static_cast<uint16_t>(((bits[0] << 8) | bits[1]) & kRandAMask);
  rand_b_ = 0;
  for (std::size_t i = 2; i < sizeof bits; ++i) rand_b_ = (rand_b_ << 8) | bits[i];
  rand_b_ &= kRandBMask;
}

std::string Uuid7Generator::next() {
  const uint64_t now = clock_() & kTimestampMask;
  if (!started_ || now > last_ms_) {
    last_ms_ = now;
    reseed();
    started_ = true;
  } else if (rand_b_ < kRandBMask) {
    ++rand_b_;
  } else if (rand_a_ < kRandAMask) {
    rand_b_ = 0;
    ++rand_a_;
  } else {
    // The counter of this millisecond is spent: borrow the next one.
    last_ms_ = (last_ms_ + 1) & kTimestampMask;
    reseed();
  }
  std::array<uint8_t, 16> bytes{};
  for (int i = 0; i < 6; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(last_ms_ >> (40 - 8 * i));
  // Version 7 fills the high nibble of byte 6, and the top 4 of rand_a_'s 12 bits fill the low
  // nibble.
  bytes[6] = static_cast<uint8_t>(kVersionBits | (rand_a_ >> 8));
  bytes[7] = static_cast<uint8_t>(rand_a_ & 0xFF);
  // rand_b_ >> 56 is at most 0x3F, so it cannot disturb the variant bits 10.
  bytes[8] = static_cast<uint8_t>(kVariantBits | (rand_b_ >> 56));
  for (int i = 0; i < 7; ++i)
    bytes[static_cast<std::size_t>(9 + i)] = static_cast<uint8_t>(rand_b_ >> (48 - 8 * i));
  return format_uuid(bytes);
}

std::string format_uuid(const std::array<uint8_t, 16>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 groups: 32 hex digits plus 4 hyphens
    // make 36 characters.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

std::string new_uuid7() {
  static Uuid7Generator generator;
  return generator.next();
}

}  // namespace vandu
