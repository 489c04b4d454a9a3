#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace fenx::platform {

namespace {

// The large page size of x86-64 (and of arm64 with 4 KiB base pages).
constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
// The allocator maps blocks above this size on their own however it is set.
constexpr size_t kLargestHeapBlock = size_t{32} << 20;
// The allocator's own padding of each heap growth, restored after the
// reservation so that later growth stays small.
constexpr int kDefaultTopPad = 128 << 10;
// One heap for all threads: a thread of its own arena would allocate outside
// the reservation, in small pages.
constexpr int kOneArena = 1;

// What the allocator adds to a request: the size word of the block. A block
// asked for as n bytes at the start of the free heap ends where a block of
// n + this would, so the next one starts right after it.
constexpr uintptr_t kChunkOverhead = sizeof(size_t);

// Kept for the life of the process; its pages are never touched. `volatile`
// keeps the compiler from dropping an allocation that nothing reads.
void* volatile head_filler = nullptr;

uintptr_t round_up(uintptr_t value, uintptr_t step) { return (value + step - 1) / step * step; }
uintptr_t round_down(uintptr_t value, uintptr_t step) { return value / step * step; }

}  // namespace

void reserve_large_page_heap(size_t bytes) {
  static std::once_flag once;
  std::call_once(once, [requested = bytes] {
    const int reserved = requested > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(requested);
    mallopt(M_ARENA_MAX, kOneArena);
    // A block faulted in once stays with the process: freed heap memory is
    // reused rather than given back, and blocks up to the largest heap block
    // come from the heap rather than from fresh mappings of their own.
    mallopt(M_TRIM_THRESHOLD, reserved);
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock));
    mallopt(M_TOP_PAD, reserved);
    // A block larger than the free top of the heap makes the heap grow by
    // the pad; the block starts where that free top began, so from there to
    // the end of the heap nothing is in use. `volatile` keeps the compiler
    // from dropping the pair.
    const size_t top = mallinfo2().keepcost;
    void* volatile grown = malloc(std::min(top + kLargePage, kLargestHeapBlock - kLargePage));
    const auto start = reinterpret_cast<uintptr_t>(grown);
    free(grown);
    const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, kDefaultTopPad);
    const uintptr_t first = round_up(start, kLargePage), last = round_down(end, kLargePage);
    if (start == 0 || last <= first) return;
    (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    // The free heap below the first large page would be handed out in small
    // pages, each of them a fault of its own. One block that is never written
    // past its header fills it, so that later blocks start at that page.
    if (first - start > kChunkOverhead) head_filler = malloc(first - start - kChunkOverhead);
  });
}

}  // namespace fenx::platform
