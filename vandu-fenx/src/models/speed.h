#pragma once
// How much of the machine the on-device passes may take, and the two policies
// that read it: the process priority and the labeler's thread count.
#include <cstdint>
#include <optional>
#include <string_view>

namespace fenx {

enum class Speed : uint8_t { gentle = 0, balanced = 1, fast = 2 };

// The process-wide speed value: balanced until main stores the parsed one,
// once, before any command runs; read-only afterwards.
void set_speed(Speed speed);
Speed current_speed();

// Below-normal priority unless the speed is fast. Applied once, never undone.
void set_low_priority(Speed speed);

// Intra-op thread count for the labeler's sessions; always at least 1.
// FENX_THREADS (a positive decimal integer) overrides it outright.
uint64_t thread_count(Speed speed);

// The pure rule behind thread_count, for a given override text and processor
// count (0 meaning unknown).
uint64_t thread_count_for(Speed speed, std::optional<std::string_view> fenx_threads,
                          unsigned logical_processors);

// ONNX Runtime takes thread counts as a 32-bit int: larger counts are
// clamped here instead of wrapping to a small or negative number.
int session_thread_count(uint64_t count);

}  // namespace fenx
