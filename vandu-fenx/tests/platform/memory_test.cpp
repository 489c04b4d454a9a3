#include "platform/memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

#if FENX_LARGE_PAGE_HEAP
// How the main heap answers one block taken from beyond its free top and
// given back: the block comes from the heap, the heap grows by little more
// than the block (no large pad), and the freed block stays with the process.
struct HeapBehaviour {
  bool block_from_main_heap = false;
  bool grown_without_pad = false;
  bool freed_block_kept = false;

  bool operator==(const HeapBehaviour&) const = default;
};

// What the kept heap's pad may add beyond a block.
constexpr uintptr_t kSmallPad = uintptr_t{1} << 20;
// Beyond the free top; well under the kept thresholds, and well over the
// allocator's own ones.
constexpr size_t kProbeBlock = size_t{4} << 20;

std::optional<uintptr_t> main_heap_start() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("[heap]") == std::string::npos) continue;
    uintptr_t from = 0;
    std::istringstream(line) >> std::hex >> from;
    return from;
  }
  return std::nullopt;
}

HeapBehaviour observe_main_heap() {
  const size_t top = mallinfo2().keepcost;
  const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
  void* volatile block = std::malloc(top + kProbeBlock);
  const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
  const auto at = reinterpret_cast<uintptr_t>(block);
  HeapBehaviour seen;
  const std::optional<uintptr_t> start = main_heap_start();
  seen.block_from_main_heap = block != nullptr && start && *start <= at && at < after;
  seen.grown_without_pad = after - before < kProbeBlock + kSmallPad;
  std::free(block);
  seen.freed_block_kept = reinterpret_cast<uintptr_t>(sbrk(0)) == after;
  return seen;
}

std::string describe(const HeapBehaviour& seen) {
  return std::string("from main heap ") + (seen.block_from_main_heap ? "yes" : "no") +
         ", grown without pad " + (seen.grown_without_pad ? "yes" : "no") + ", freed block kept " +
         (seen.freed_block_kept ? "yes" : "no");
}

std::string describe(const std::optional<fenx::platform::HeapSettings>& settings) {
  if (!settings) return "allocator defaults";
  return "trim " + std::to_string(settings->trim_threshold) + ", mmap " +
         std::to_string(settings->mmap_threshold) + ", pad " + std::to_string(settings->top_pad) +
         ", heaps " + std::to_string(settings->heaps);
}

// The address space the process has mapped, from /proc/self/status.
std::optional<rlim_t> mapped_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) != 0) continue;
    rlim_t kib = 0;
    std::istringstream(line.substr(7)) >> kib;
    return kib * 1024;
  }
  return std::nullopt;
}

// Room the process keeps under its address-space limit: enough for the
// probe blocks and a heap of another thread (64 MiB), far less than the
// reservation.
constexpr rlim_t kRoomUnderLimit = rlim_t{256} << 20;
constexpr size_t kUnreachableReservation = size_t{1} << 30;

// Run in a child process, whose reservation has not happened yet: the
// address-space limit leaves the heap no room to grow by the reservation.
// Returns what differs, empty when nothing does.
std::string failed_reservation_report() {
  fenx::platform::keep_freed_heap();
  const auto settings_before = fenx::platform::heap_settings();
  if (settings_before && settings_before->heaps != 0)
    return "skip: this process made its reservation already";
  const HeapBehaviour before = observe_main_heap();
  const std::optional<rlim_t> mapped = mapped_bytes();
  if (!mapped) return "no VmSize in /proc/self/status";
  const rlimit limit{*mapped + kRoomUnderLimit, *mapped + kRoomUnderLimit};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return "setrlimit refused";
  fenx::platform::reserve_large_page_heap(kUnreachableReservation);
  const auto settings_after = fenx::platform::heap_settings();
  const HeapBehaviour after = observe_main_heap();
  std::string report;
  if (settings_after != settings_before)
    report += "settings were " + describe(settings_before) + ", are " + describe(settings_after) + "\n";
  if (!(after == before)) report += "behaviour was " + describe(before) + ", is " + describe(after) + "\n";
  if (!(before == HeapBehaviour{true, true, true}))
    report += "kept heap behaves as " + describe(before) + "\n";
  return report;
}
#endif

TEST(ReserveLargePageHeap, AReservationTheHeapCannotGrowByLeavesTheSettingsAndHowTheHeapBehaves) {
  if (test_support::kAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator serves the heap";
  if (!fenx::platform::large_page_heap_built()) GTEST_SKIP() << "built without the large-page heap";
  if (!large_pages_offered()) GTEST_SKIP() << "the system offers no transparent huge pages";
#if FENX_LARGE_PAGE_HEAP
  int report_pipe[2];
  ASSERT_EQ(pipe(report_pipe), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report_pipe[0]);
    const std::string report = failed_reservation_report();
    const bool written =
        write(report_pipe[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    _exit(written ? 0 : 1);
  }
  close(report_pipe[1]);
  std::string report;
  char chunk[512];
  for (ssize_t got; (got = read(report_pipe[0], chunk, sizeof chunk)) > 0;) report.append(chunk, got);
  close(report_pipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  // Run alone (as CTest runs each test) the child has not reserved yet; a
  // whole-program run may have reserved before this test.
  if (report.rfind("skip: ", 0) == 0) GTEST_SKIP() << report.substr(6);
  EXPECT_EQ(report, "");
#endif
}

}  // namespace
