#pragma once
// How the heap is laid out for the learned stages.
#include <cstddef>
#include <optional>

namespace fenx::platform {

// The allocator's settings that the calls below put in force.
struct HeapSettings {
  // Freed memory at the top of the heap beyond this goes back to the system.
  int trim_threshold = 0;
  // Blocks of this size and more are mappings of their own.
  int mmap_threshold = 0;
  // What the heap grows by beyond each request.
  int top_pad = 0;
  // How many heaps threads share; 0 while the allocator picks.
  int heaps = 0;

  bool operator==(const HeapSettings&) const = default;
};

// The settings in force, or none while the allocator keeps its own defaults
// (which adapt its thresholds to the program; the first setting ends that).
// Always none in builds whose allocator these settings do not reach (the
// address sanitizer's) and where the C library is not glibc.
std::optional<HeapSettings> heap_settings();

// Grows the heap once by `bytes` of address space that the system is asked
// to back with large pages where it offers them (transparent huge pages),
// and sets the allocator up so that blocks of up to tens of megabytes come
// from the heap and freed ones stay there for reuse. The main thread and
// the first other thread that allocates get a heap each (so that two
// threads building sessions at once do not queue for one heap's lock); all
// later threads share those two. Nothing is touched here: memory is only
// used once it is allocated. Later calls do nothing. Where the system
// offers no large pages, or the heap has no room to grow by `bytes`,
// nothing is changed, so the allocator behaves as it did. Otherwise the
// reservation first keeps freed heap (keep_freed_heap, when no setting is in
// force yet); should the heap still fail to grow, every setting is put back
// as it was after that step. A build without the large-page heap (see
// large_page_heap_built) changes nothing.
void reserve_large_page_heap(size_t bytes);

// Keeps freed heap memory with the process and serves blocks of up to tens
// of megabytes from the heap: by default the allocator hands large blocks
// back to the system when they are freed, so every text of a few hundred
// kilobytes faults its working memory in again, page by page, which costs
// more than reading the text. Does nothing once a setting is in force (all
// of them keep freed memory), so a reservation's or keep_freed_heap_up_to's
// settings stay as they are.
void keep_freed_heap();

// For a process that handles one item after another: up to `bytes` of freed
// heap memory stays with the process, and blocks of up to 32 MiB (fewer when
// `bytes` is less) come from the heap. The pad and the number of heaps stay
// as they are.
void keep_freed_heap_up_to(size_t bytes);

// After the reservation: asks for large pages for the heap that serves the
// calling thread, when that is a heap of its own rather than the main one.
// A thread that will allocate much calls it first. Does nothing before the
// reservation or where the heap cannot be found.
void advise_thread_heap_large_pages();

// Whether this build has the large-page heap (it depends on glibc's
// allocator); without it reserve_large_page_heap and
// advise_thread_heap_large_pages do nothing.
bool large_page_heap_built();

}  // namespace fenx::platform
