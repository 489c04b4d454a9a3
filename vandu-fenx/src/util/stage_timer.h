#pragma once
// Whole-millisecond spans for the record's timings (truncated, as stored).
#include <chrono>
#include <cstdint>

namespace fenx {

class StageTimer {
 public:
  StageTimer() : start_(std::chrono::steady_clock::now()) {}
  uint64_t elapsed_ms() const {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
            .count());
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace fenx
