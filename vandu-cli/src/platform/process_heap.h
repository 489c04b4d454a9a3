#pragma once
// The process heap, set up once at start-up. A search of a large vault
// touches a few megabytes of fresh memory (the database's page cache, the
// full-text index's doclists, the ranking's per-row values). On a virtual
// machine a first touch of a fresh page costs a trap of some 15 us, while
// populating the same page with its neighbours in one call costs about 1.5
// us; a broad search paid over a thousand such traps. So the heap grows in
// large steps, never gives memory back before the process ends, and each
// step is populated in one call when it is taken.
//
//   prepare_process_heap();             // first thing in main
//   void* block = heap_allocate(4096);  // grows and populates the heap when needed
//   heap_free(block);
#include <cstddef>

namespace vandu {

// Sets the allocator's policy (in a build with VANDU_POPULATED_HEAP; without
// it the allocator keeps its own): blocks up to kMostHeapBlock come from the
// heap rather than from mappings of their own, the heap grows by at least
// kHeapGrowthStep and is never trimmed. Call once, before anything large is
// allocated.
void prepare_process_heap();

// The allocator's own operations, followed by populating whatever part of the
// heap has grown since the last population. heap_reallocate keeps the
// allocator's contract: nullptr with a failed reallocation leaves `block` as
// it was. heap_block_size is the usable size of a block from these.
void* heap_allocate(std::size_t bytes);
void* heap_reallocate(void* block, std::size_t bytes);
void heap_free(void* block);
std::size_t heap_block_size(void* block);

// Whether growth is populated: false in a build without it, and once the
// kernel has refused the call (it is then not asked again, and the heap
// grows and faults as the allocator's defaults have it).
bool heap_populates_growth();

}  // namespace vandu
