#pragma once
// Version 7 UUIDs (time-ordered): item uids, blob keys and attachment ids.
// The first 48 bits are the Unix time in milliseconds; the 74 bits left
// after the version and variant fields are random for the first uid of a
// millisecond and count upwards from there for later ones, so uids made by
// one process sort in the order they were made even within a millisecond or
// when the clock steps back.
//
//   std::string uid = new_uuid7();   // "0190f3c2-7d4e-7a1b-8c3d-1e2f3a4b5c6d"
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vandu {

class Uuid7Generator {
 public:
  using Clock = std::function<uint64_t()>;                        // Unix time in milliseconds
  using RandomFill = std::function<void(uint8_t*, std::size_t)>;  // fills the buffer

  // The system clock and the kernel's random source.
  Uuid7Generator();
  Uuid7Generator(Clock clock, RandomFill random);

  // The next uid in hyphenated lower-case form (36 characters).
  std::string next();

 private:
  void reseed();
  Clock clock_;
  RandomFill random_;
  uint64_t last_ms_ = 0;
  uint16_t rand_a_ = 0;  // 12 bits
  uint64_t rand_b_ = 0;  // 62 bits
  bool started_ = false;
};

// The 16 bytes in the standard 8-4-4-4-12 text form, lower case.
std::string format_uuid(const std::array<uint8_t, 16>& bytes);

// A fresh uid from the one generator of this process.
std::string new_uuid7();

}  // namespace vandu
