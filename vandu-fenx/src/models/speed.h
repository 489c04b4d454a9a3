#pragma once
// How much of the machine the on-device passes may take, and the policies
// that read it: the process priority and the thread counts of the labeler and
// of the OCR engines.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Thread count of each OCR engine (the intra-op threads of each PP-OCR
// session, the Tesseract module's OpenMP workers): the labeler's count, but
// never above kOcrThreads; FENX_THREADS overrides it outright here too.
inline constexpr uint64_t kOcrThreads = 2;
uint64_t ocr_thread_count(Speed speed);
uint64_t ocr_thread_count_for(Speed speed, std::optional<std::string_view> fenx_threads,
                              unsigned logical_processors);

struct EnvSetting {
  const char* name;
  std::string value;
  // Another variable that, when the user has set it, already decides what
  // this one would; nullptr when there is none.
  const char* decided_by = nullptr;
};

// What the OpenMP runtime must find in the environment when it starts, for a
// given thread count: the most workers a parallel region may take, and how
// long an idle worker spins before it sleeps.
//
// Tesseract's line recogniser enters a parallel region for every step of its
// model, thousands per image. Workers that always sleep pay a wake-up for
// each (a screenshot took twice as long, and on a busy machine three times
// as long); workers that spin without end take the processor from the thread
// that has the work when the machine is busy. A short spin, far below a
// millisecond, keeps both costs small. A wait policy the user chose is kept:
// the spin count would override it.
std::vector<EnvSetting> openmp_environment(uint64_t threads);

// The OpenMP runtime (which Tesseract and the DDS block decoder bring, both
// loaded only when first needed) reads its settings from the environment once,
// when it is loaded, and has no call that changes the thread limit or the wait
// policy afterwards. Start-up therefore puts openmp_environment of the OCR
// thread count into the environment, leaving every variable the user set as
// it is. Call it before any other thread exists.
void prepare_openmp_environment(Speed speed);

// ONNX Runtime takes thread counts as a 32-bit int: larger counts are
// clamped here instead of wrapping to a small or negative number.
int session_thread_count(uint64_t count);

}  // namespace fenx
