#pragma once
// How the heap is laid out for the learned stages.
#include <cstddef>

namespace fenx::platform {

// Grows the heap once by `bytes` of address space that the system is asked
// to back with large pages where it offers them (transparent huge pages),
// and sets the allocator up so that blocks of up to tens of megabytes come
// from the heap and freed ones stay there for reuse. The main thread and
// the first other thread that allocates get a heap each (so that two
// threads building sessions at once do not queue for one heap's lock); all
// later threads share those two. Nothing is touched here: memory is only
// used once it is allocated. Later calls do nothing. Where the system
// offers no large pages nothing is changed; where the heap then cannot grow
// by `bytes`, the allocator's thresholds and pad are set back to its
// defaults and its number of heaps is left alone. A build without the
// large-page heap (see large_page_heap_built) changes nothing either.
void reserve_large_page_heap(size_t bytes);

// Keeps freed heap memory with the process and serves blocks of up to tens
// of megabytes from the heap: by default the allocator hands large blocks
// back to the system when they are freed, so every text of a few hundred
// kilobytes faults its working memory in again, page by page, which costs
// more than reading the text. Later calls, and a later reservation, only
// keep the setting.
void keep_freed_heap();

// After the reservation: asks for large pages for the heap that serves the
// calling thread, when that is a heap of its own rather than the main one.
// A thread that will allocate much calls it first. Does nothing before the
// reservation or where the heap cannot be found.
void advise_thread_heap_large_pages();

// Whether this build has the large-page heap (it depends on glibc's
// allocator); without it both calls above do nothing.
bool large_page_heap_built();

}  // namespace fenx::platform
