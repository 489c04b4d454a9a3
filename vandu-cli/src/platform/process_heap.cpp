#include "platform/process_heap.h"

#include <malloc.h>

#include <cstdlib>

#if VANDU_POPULATED_HEAP
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#endif

namespace vandu {

#if VANDU_POPULATED_HEAP
namespace {

// The largest block the allocator serves from the heap (its own upper
// limit on 64-bit systems); larger ones are mapped on their own, as before.
constexpr int kMostHeapBlock = 32 << 20;
// Each growth of the heap adds at least this much beyond the request: one
// population call per megabyte instead of a trap per page.
constexpr int kHeapGrowthStep = 1 << 20;
// Trimming would hand populated pages back only to trap on them again.
constexpr int kNeverTrim = kMostHeapBlock;
constexpr uintptr_t kPageMask = 4095;
// The allocator's own pad (glibc's default), for a kernel that refuses.
constexpr int kDefaultTopPad = 128 << 10;

// The end of the heap as last populated; process-wide because the heap is.
uintptr_t populated_end = 0;
// Set when the kernel refused to populate: growth is no longer taken in
// large steps, and pages trap on first touch as they would without this.
bool population_refused = false;

uintptr_t heap_end() { return reinterpret_cast<uintptr_t>(sbrk(0)); }

// Populates the heap from where it was last populated to its end. A kernel
// without the call (before Linux 5.14, or one that forbids it) refuses it
// once: the allocator then grows as it does by default and is not asked
// again. Running out of memory is no refusal; those pages trap as usual.
void populate_growth() {
  if (population_refused) return;
  const uintptr_t end = heap_end();
  if (end <= populated_end) {
    populated_end = end;
    return;
  }
  const uintptr_t start = (populated_end + kPageMask) & ~kPageMask;
  if (populated_end != 0 && start < end &&
      madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE) != 0 &&
      (errno == EINVAL || errno == EPERM || errno == ENOSYS)) {
    population_refused = true;
    mallopt(M_TOP_PAD, kDefaultTopPad);
  }
  populated_end = end;
}

}  // namespace

void prepare_process_heap() {
  mallopt(M_MMAP_THRESHOLD, kMostHeapBlock);
  mallopt(M_TRIM_THRESHOLD, kNeverTrim);
  mallopt(M_TOP_PAD, kHeapGrowthStep);
  // Pages in use before now have trapped already.
  populated_end = heap_end();
}

bool heap_populates_growth() { return !population_refused; }
#else
// Built without population: the allocator keeps its own policy.
void prepare_process_heap() {}
bool heap_populates_growth() { return false; }
namespace {
void populate_growth() {}
}  // namespace
#endif

void* heap_allocate(std::size_t bytes) {
  void* block = std::malloc(bytes);
  populate_growth();
  return block;
}

void* heap_reallocate(void* block, std::size_t bytes) {
  void* moved = std::realloc(block, bytes);
  populate_growth();
  return moved;
}

void heap_free(void* block) { std::free(block); }

std::size_t heap_block_size(void* block) { return malloc_usable_size(block); }

}  // namespace vandu
