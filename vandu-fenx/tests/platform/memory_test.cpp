#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "address_sanitizer.h"

namespace {

constexpr size_t kReservation = size_t{64} << 20;
// Large enough to be a mapping of its own under the allocator's defaults.
constexpr size_t kBlock = size_t{8} << 20;
// Larger than any block freed before the test, so it comes from the free top.
constexpr size_t kSmallBlock = size_t{1} << 20;

bool large_pages_offered() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(mode, text);
  return !text.empty() && text.find("[never]") == std::string::npos;
}

// The VmFlags of the mapping that holds `address`, from /proc/self/smaps.
std::optional<std::string> mapping_flags(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
      inside = from <= at && at < to;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return std::nullopt;
}

// The middle of a block: the advice covers whole large pages, so a block's
// first bytes may lie just before the advised part of the heap.
const void* middle(const void* block) { return static_cast<const char*>(block) + kBlock / 2; }

bool advised_for_large_pages(const void* address) {
  const auto flags = mapping_flags(address);
  return flags && flags->find(" hg") != std::string::npos;
}

struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};
using Block = std::unique_ptr<void, FreeBlock>;

TEST(ReserveLargePageHeap, BlocksOfTheMainThreadAndOfAThreadThatAsksComeFromAdvisedHeaps) {
  // The address sanitizer brings its own allocator, which the glibc settings
  // of the reservation do not reach.
  if (test_support::kAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator serves the heap";
  if (!fenx::platform::large_page_heap_built()) GTEST_SKIP() << "built without the large-page heap";
  if (!large_pages_offered()) GTEST_SKIP() << "the system offers no transparent huge pages";
  fenx::platform::reserve_large_page_heap(kReservation);
  // A second call changes nothing.
  fenx::platform::reserve_large_page_heap(kReservation);
  // The heap below the first large page is filled, so even a small block
  // taken after the reservation starts in the advised part.
  Block small(std::malloc(kSmallBlock));
  ASSERT_TRUE(small);
  EXPECT_TRUE(advised_for_large_pages(small.get())) << mapping_flags(small.get()).value_or("no mapping");
  Block on_main(std::malloc(kBlock));
  ASSERT_TRUE(on_main);
  EXPECT_TRUE(advised_for_large_pages(middle(on_main.get())))
      << mapping_flags(middle(on_main.get())).value_or("no mapping");
  // Another thread gets a heap of its own, in large pages once it asks.
  Block on_worker;
  std::thread([&] {
    fenx::platform::advise_thread_heap_large_pages();
    on_worker.reset(std::malloc(kBlock));
  }).join();
  ASSERT_TRUE(on_worker);
  EXPECT_TRUE(advised_for_large_pages(middle(on_worker.get())))
      << mapping_flags(middle(on_worker.get())).value_or("no mapping");
}

}  // namespace
