#pragma once
// How the heap is laid out for the learned stages.
#include <cstddef>

namespace fenx::platform {

// Grows the heap once by `bytes` of address space that the system is asked
// to back with large pages where it offers them (transparent huge pages),
// and sets the allocator up so that the blocks of every thread, of up to
// tens of megabytes, come from that heap and freed ones stay there for
// reuse. Nothing is touched here: memory is only used once it is allocated.
// Later calls do nothing; a failure leaves the heap as the allocator keeps
// it by default.
void reserve_large_page_heap(size_t bytes);

}  // namespace fenx::platform
