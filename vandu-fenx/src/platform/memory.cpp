#include "platform/memory.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include "platform/process.h"
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if FENX_LARGE_PAGE_HEAP
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#endif

namespace fenx::platform {

bool large_page_heap_built() { return FENX_LARGE_PAGE_HEAP; }

namespace {

// glibc's documented defaults for the pad and the thresholds it starts from.
constexpr int kDefaultTopPad = 128 << 10;
// The largest block the allocator serves from a heap however it is set.
constexpr size_t kLargestHeapBlock = size_t{32} << 20;
// What keep_freed_heap puts in force: blocks up to the largest heap block
// come from the heap, and as much freed memory stays.
constexpr HeapSettings kKeptHeap{static_cast<int>(kLargestHeapBlock), static_cast<int>(kLargestHeapBlock),
                                 kDefaultTopPad, 0};

// The settings this file has put in force; glibc offers no way to read
// them back. Guarded by `settings_lock`.
std::mutex settings_lock;
std::optional<HeapSettings> in_force;

// Puts `settings` in force (the caller holds `settings_lock`).
void put_in_force(const HeapSettings& settings) {
#if defined(__GLIBC__)
  if (kAddressSanitizerBuild) return;
  mallopt(M_TRIM_THRESHOLD, settings.trim_threshold);
  mallopt(M_MMAP_THRESHOLD, settings.mmap_threshold);
  mallopt(M_TOP_PAD, settings.top_pad);
  if (settings.heaps != 0) mallopt(M_ARENA_MAX, settings.heaps);
  in_force = settings;
#else
  (void)settings;
#endif
}

}  // namespace

std::optional<HeapSettings> heap_settings() {
  const std::lock_guard hold(settings_lock);
  return in_force;
}

void keep_freed_heap() {
  const std::lock_guard hold(settings_lock);
  if (!in_force) put_in_force(kKeptHeap);
}

void keep_freed_heap_up_to(size_t bytes) {
  const std::lock_guard hold(settings_lock);
  HeapSettings settings = in_force.value_or(kKeptHeap);
  const size_t kept = std::min<size_t>(bytes, INT_MAX);
  settings.trim_threshold = static_cast<int>(kept);
  settings.mmap_threshold = static_cast<int>(std::min(kept, kLargestHeapBlock));
  put_in_force(settings);
}

#if FENX_LARGE_PAGE_HEAP
namespace {

// The large page size of x86-64 (and of arm64 with 4 KiB base pages).
constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
// The main heap and one more (see memory.h).
constexpr int kHeaps = 2;
// How much of a heap made for another thread is writable from the start: the
// allocator reserves 64 MiB for each such heap and begins it with its pad,
// so that large pages can cover what a session build allocates there. The
// main heap also grows past the reservation in steps of this size, which
// costs address space only.
constexpr int kThreadHeapStart = 48 << 20;

// What the allocator adds to a request: the size word of the block. A block
// asked for as n bytes at the start of the free heap ends where a block of
// n + this would, so the next one starts right after it.
constexpr uintptr_t kChunkOverhead = sizeof(size_t);

// Kept for the life of the process; its pages are never touched. `volatile`
// keeps the compiler from dropping an allocation that nothing reads.
void* volatile head_filler = nullptr;

// madvise's request to turn a range into large pages at once (Linux 6.1 and
// later; older systems refuse it).
#ifdef MADV_COLLAPSE
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25;
#endif

// Set once the reservation is made.
std::atomic<bool> heap_reserved{false};

struct Span {
  uintptr_t from = 0, to = 0;
};

// The anonymous mapping that holds `at`, together with the inaccessible
// anonymous mappings right after it (the rest of the heap's reserved range,
// which it grows into), from /proc/self/maps. None when `at` is in the main
// heap, in a named mapping or in none.
std::optional<Span> thread_heap_holding(uintptr_t at) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  std::optional<Span> heap;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    uintptr_t from = 0, to = 0;
    char dash = 0;
    std::string perms, offset, device, inode, name;
    if (!(fields >> std::hex >> from >> dash >> to >> perms >> offset >> device >> inode))
      return std::nullopt;
    fields >> name;
    const bool anonymous = inode == "0" && name.empty();
    if (!heap) {
      if (from <= at && at < to) {
        if (!anonymous || perms.rfind("rw", 0) != 0) return std::nullopt;
        heap = Span{from, to};
      }
      continue;
    }
    if (from != heap->to || !anonymous || perms.rfind("---", 0) != 0) break;
    heap->to = to;
  }
  return heap;
}

uintptr_t round_up(uintptr_t value, uintptr_t step) { return (value + step - 1) / step * step; }
uintptr_t round_down(uintptr_t value, uintptr_t step) { return value / step * step; }

// Asks for large pages over the whole large pages inside [from, to); returns
// where they begin, or nothing when the range holds none.
std::optional<uintptr_t> advise_large_pages(uintptr_t from, uintptr_t to) {
  const uintptr_t first = round_up(from, kLargePage), last = round_down(to, kLargePage);
  if (from == 0 || last <= first) return std::nullopt;
  if (madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) != 0) return std::nullopt;
  return first;
}

// Whether the system offers large pages for anonymous memory at all: its
// mode is not "never" and it takes the advice for a scratch range. Asked
// before the allocator is touched, so that a system without them keeps the
// allocator as it was.
bool large_pages_offered() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  if (std::getline(mode, text) && text.find("[never]") != std::string::npos) return false;
  const size_t span = 2 * kLargePage;
  void* scratch = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (scratch == MAP_FAILED) return false;
  const auto from = reinterpret_cast<uintptr_t>(scratch);
  const bool taken = advise_large_pages(from, from + span).has_value();
  (void)munmap(scratch, span);
  return taken;
}

#ifndef MAP_FIXED_NOREPLACE
// Linux 4.17 and later; older kernels take the address as a hint, which the
// check below tells apart.
#define MAP_FIXED_NOREPLACE 0x100000
#endif

// Whether the main heap can grow by `bytes` from where it ends now: a
// writable private mapping of that size fits right there. The system grants
// it or refuses it as it would the heap's growth (free addresses past the
// end, the address-space, data and commit limits), and it is gone again at
// once. Asked before any setting changes: an allocation the heap cannot
// serve makes the allocator move the calling thread to another heap for
// good, which no setting undoes.
bool main_heap_can_grow_by(size_t bytes) {
  void* const end = sbrk(0);
  if (end == reinterpret_cast<void*>(-1)) return false;
  void* const probe =
      mmap(end, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (probe == MAP_FAILED) return false;
  (void)munmap(probe, bytes);
  return probe == end;
}

// The reservation itself (see memory.h); false when it could not be made,
// with the settings as they were before it.
bool reserve(size_t requested) {
  if (!large_pages_offered()) return false;
  const int reserved = requested > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(requested);
  if (!main_heap_can_grow_by(static_cast<size_t>(reserved) + kLargestHeapBlock)) return false;
  const std::lock_guard hold(settings_lock);
  if (!in_force) put_in_force(kKeptHeap);
  const HeapSettings before = in_force.value_or(kKeptHeap);
  // A block faulted in once stays with the process: freed heap memory is
  // reused rather than given back, and blocks up to the largest heap block
  // come from the heap rather than from fresh mappings of their own.
  put_in_force({reserved, static_cast<int>(kLargestHeapBlock), reserved, before.heaps});
  // A block larger than the free top of the heap makes the heap grow by
  // the pad; the block starts where that free top began, so from there to
  // the end of the heap nothing is in use. `volatile` keeps the compiler
  // from dropping the pair.
  const size_t top = mallinfo2().keepcost;
  void* volatile grown = malloc(std::min(top + kLargePage, kLargestHeapBlock - kLargePage));
  const auto start = reinterpret_cast<uintptr_t>(grown);
  free(grown);
  const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
  // A heap that could not grow leaves the block in a mapping of its own,
  // outside [heap start, end).
  const std::optional<uintptr_t> first = start < end ? advise_large_pages(start, end) : std::nullopt;
  if (!first) {
    put_in_force(before);
    return false;
  }
  put_in_force({reserved, static_cast<int>(kLargestHeapBlock), kThreadHeapStart, kHeaps});
  // The free heap below the first large page would be handed out in small
  // pages, each of them a fault of its own. One block that is never written
  // past its header fills it, so that later blocks start at that page.
  if (*first - start > kChunkOverhead) head_filler = malloc(*first - start - kChunkOverhead);
  return true;
}

}  // namespace

void reserve_large_page_heap(size_t bytes) {
  // The sanitizer's allocator takes none of these settings.
  if (kAddressSanitizerBuild) return;
  static std::once_flag once;
  std::call_once(once, [bytes] { heap_reserved.store(reserve(bytes)); });
}

void advise_thread_heap_large_pages() {
  if (!heap_reserved.load()) return;
  // A small block comes from the calling thread's heap, creating it if this
  // is the thread's first allocation.
  void* volatile probe = malloc(1);
  const auto at = reinterpret_cast<uintptr_t>(probe);
  const std::optional<Span> heap = thread_heap_holding(at);
  free(probe);
  if (!heap) return;
  const std::optional<uintptr_t> first = advise_large_pages(heap->from, heap->to);
  if (!first) return;
  // The heap's first page was written in a small page when the heap was
  // made, which would keep its whole first large page in small ones; the
  // system is asked to make it one large page now (it may decline).
  (void)madvise(reinterpret_cast<void*>(*first), kLargePage, kCollapse);
}
#else
// Built without the large-page heap: the allocator keeps its own settings.
void reserve_large_page_heap(size_t) {}
void advise_thread_heap_large_pages() {}
#endif

}  // namespace fenx::platform
