// The process heap hands out memory that is already populated when it grows,
// and behaves as the allocator does otherwise.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <string>

#include "address_sanitizer.h"
#include "platform/process_heap.h"

namespace vandu {
namespace {

// The address sanitizer brings its own allocator, which has no heap to grow.
constexpr bool kOwnAllocator = !test_support::kAddressSanitizer;

constexpr std::size_t kPageBytes = 4096;

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

TEST(ProcessHeap, GrowthIsPopulatedWhenTaken) {
  if (!kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator serves the heap";
  prepare_process_heap();
  // Larger than anything the test process has freed, so the heap grows.
  constexpr std::size_t kBytes = 16u << 20;
  auto* block = static_cast<unsigned char*>(heap_allocate(kBytes));
  ASSERT_NE(block, nullptr);
  if (!heap_populates_growth()) {
    heap_free(block);
    GTEST_SKIP() << "built without population, or the kernel refused to populate";
  }
  const long before = minor_faults();
  for (std::size_t at = 0; at < kBytes; at += kPageBytes) block[at] = 1;
  const long faults = minor_faults() - before;
  heap_free(block);
  // Touching the block page by page would trap 4,096 times.
  EXPECT_LT(faults, 64);
}

TEST(ProcessHeap, ReallocationKeepsTheBytesAndSizesCover) {
  prepare_process_heap();
  const std::string text = "kept across a move";
  auto* block = static_cast<char*>(heap_allocate(text.size()));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, text.data(), text.size());
  EXPECT_GE(heap_block_size(block), text.size());
  constexpr std::size_t kGrown = 3u << 20;
  auto* moved = static_cast<char*>(heap_reallocate(block, kGrown));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(std::string(moved, text.size()), text);
  EXPECT_GE(heap_block_size(moved), kGrown);
  heap_free(moved);
}

}  // namespace
}  // namespace vandu
