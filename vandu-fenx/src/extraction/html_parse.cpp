#include "extraction/html_parse.h"

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/process.h"

namespace fenx {

namespace {

// Small blocks are carved out of chunks and live until the tree goes; the
// parser's few large buffers (a long text node, a deep element stack) grow by
// copying, so they are allocated on their own and freed when the parser lets
// them go.
constexpr size_t kChunkBytes = 1u << 20;
constexpr size_t kLargeBlockBytes = 64u * 1024;
constexpr size_t kAlignment = alignof(std::max_align_t);
// Reading the thread's processor clock is a system call: it is looked at
// once per this many allocations. The parser allocates for every tag.
constexpr unsigned kAllocationsPerClockCheck = 256;

enum class BlockKind : size_t { small = 1, large = 2 };

// Right before every block: its size and kind.
struct BlockHeader {
  size_t size;
  BlockKind kind;
};
static_assert(sizeof(BlockHeader) % kAlignment == 0);

// A large block also links into the list of live large blocks.
struct LargeBlock {
  LargeBlock* prev;
  LargeBlock* next;
  BlockHeader header;
};
static_assert(sizeof(LargeBlock) % kAlignment == 0);

size_t round_up(size_t n) { return (n + kAlignment - 1) / kAlignment * kAlignment; }

}  // namespace

struct HtmlTree::Arena {
  HtmlParseBudget budget;
  double cpu_deadline = 0;
  size_t used = 0;
  unsigned until_clock_check = kAllocationsPerClockCheck;
  std::vector<char*> chunks;
  char* cursor = nullptr;
  size_t left = 0;
  LargeBlock* large = nullptr;
  std::jmp_buf over_budget;

  ~Arena() {
    for (char* chunk : chunks) std::free(chunk);
    while (large != nullptr) {
      LargeBlock* next = large->next;
      std::free(large);
      large = next;
    }
  }

  // Leaves the parse for the setjmp in parse_within_budget: the parser is C,
  // its frames hold nothing to unwind, and all its memory is the arena's.
  [[noreturn]] void abandon() { std::longjmp(over_budget, 1); }

  void charge(size_t bytes) {
    used += bytes;
    if (used > budget.max_bytes) abandon();
    if (--until_clock_check == 0) {
      until_clock_check = kAllocationsPerClockCheck;
      if (platform::thread_cpu_seconds() > cpu_deadline) abandon();
    }
  }

  void* allocate(size_t size) {
    const size_t body = round_up(size == 0 ? 1 : size);
    charge(body);
    if (body >= kLargeBlockBytes) return allocate_large(body);
    const size_t need = sizeof(BlockHeader) + body;
    if (need > left) {
      char* chunk = static_cast<char*>(std::malloc(kChunkBytes));
      if (chunk == nullptr) abandon();
      chunks.push_back(chunk);
      cursor = chunk;
      left = kChunkBytes;
    }
    auto* header = reinterpret_cast<BlockHeader*>(cursor);
    *header = {body, BlockKind::small};
    cursor += need;
    left -= need;
    return header + 1;
  }

  void* allocate_large(size_t body) {
    auto* block = static_cast<LargeBlock*>(std::malloc(sizeof(LargeBlock) + body));
    if (block == nullptr) abandon();
    block->prev = nullptr;
    block->next = large;
    block->header = {body, BlockKind::large};
    if (large != nullptr) large->prev = block;
    large = block;
    return &block->header + 1;
  }

  void release(void* pointer) {
    if (pointer == nullptr) return;
    BlockHeader* header = static_cast<BlockHeader*>(pointer) - 1;
    if (header->kind != BlockKind::large) return;
    auto* block =
        reinterpret_cast<LargeBlock*>(reinterpret_cast<char*>(header) - offsetof(LargeBlock, header));
    if (block->prev != nullptr) block->prev->next = block->next;
    if (block->next != nullptr) block->next->prev = block->prev;
    if (large == block) large = block->next;
    used -= block->header.size;
    std::free(block);
  }
};

namespace {

void* arena_allocate(void* arena, size_t size) {
  return static_cast<HtmlTree::Arena*>(arena)->allocate(size);
}
void arena_release(void* arena, void* pointer) { static_cast<HtmlTree::Arena*>(arena)->release(pointer); }

// Nothing here may need unwinding: the parse can be left by longjmp.
GumboOutput* parse_within_budget(HtmlTree::Arena& arena, const GumboOptions& options, std::string_view html) {
  if (setjmp(arena.over_budget) != 0) return nullptr;
  return gumbo_parse_with_options(&options, html.data(), html.size());
}

}  // namespace

HtmlTree::HtmlTree(std::unique_ptr<Arena> arena, GumboOutput* output)
    : arena_(std::move(arena)), output_(output) {}
HtmlTree::HtmlTree(HtmlTree&&) noexcept = default;
HtmlTree& HtmlTree::operator=(HtmlTree&&) noexcept = default;
// The tree is never destroyed node by node (the parser would recurse once per
// level of nesting): its memory goes with the arena.
HtmlTree::~HtmlTree() = default;

const GumboNode* HtmlTree::root() const { return output_->document; }

std::unique_ptr<HtmlTree> parse_html(std::string_view html, const HtmlParseBudget& budget) {
  auto arena = std::make_unique<HtmlTree::Arena>();
  arena->budget = budget;
  arena->cpu_deadline = platform::thread_cpu_seconds() + budget.max_cpu_seconds;
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = arena_allocate;
  options.deallocator = arena_release;
  options.userdata = arena.get();
  // Parse errors are of no use here; recording them costs memory.
  options.max_errors = 0;
  GumboOutput* output = parse_within_budget(*arena, options, html);
  if (output == nullptr) return nullptr;
  return std::unique_ptr<HtmlTree>(new HtmlTree(std::move(arena), output));
}

}  // namespace fenx
