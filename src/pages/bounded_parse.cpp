#include "pages/bounded_parse.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Arena blocks are at least this big; a larger request gets a block of its
// own size.
constexpr std::size_t arena_block_size = 1 << 20;

// Every allocation is rounded up to keep the next one aligned.
constexpr std::size_t arena_alignment = alignof(std::max_align_t);

std::size_t aligned(std::size_t size) {
  return (size + arena_alignment - 1) / arena_alignment * arena_alignment;
}

// The state a parse shares with its allocator. The parser is C code with no
// way to fail an allocation, so when the arena says no, the allocator
// leaves the parse by longjmp back to parse_within: nothing between the two
// holds anything that needs cleaning up (the C frames own nothing, and all
// their memory is the arena's).
struct parse_context {
  parse_arena* arena;
  std::jmp_buf escape;
};

void* arena_allocate(void* userdata, std::size_t size) {
  auto* context = static_cast<parse_context*>(userdata);
  void* memory = context->arena->allocate(size);
  if (memory == nullptr) std::longjmp(context->escape, 1);
  return memory;
}

// Freed memory stays in the arena until the arena goes.
void arena_free(void*, void*) {}

// Runs the parse; false when the allocator left it. Kept free of objects
// with destructors, as the longjmp lands here.
bool parse_within(parse_context& context, const GumboOptions& options, std::string_view text,
                  GumboOutput*& output) {
  if (setjmp(context.escape) != 0) return false;
  output = gumbo_parse_with_options(&options, text.data(), text.size());
  return true;
}

}  // namespace

struct parse_arena::block {
  block* previous;
};

parse_arena::~parse_arena() {
  while (last_ != nullptr) {
    block* previous = last_->previous;
    std::free(last_);
    last_ = previous;
  }
}

void* parse_arena::allocate(std::size_t size) {
  size = aligned(size == 0 ? 1 : size);
  if (size > budget_ - std::min(total_, budget_)) return nullptr;
  if (size > capacity_ - used_) {
    std::size_t capacity = std::max(size, arena_block_size);
    void* memory = std::malloc(aligned(sizeof(block)) + capacity);
    if (memory == nullptr) {
      out_of_memory_ = true;
      return nullptr;
    }
    last_ = new (memory) block{last_};
    used_ = 0;
    capacity_ = capacity;
  }
  char* start = reinterpret_cast<char*>(last_) + aligned(sizeof(block)) + used_;
  used_ += size;
  total_ += size;
  return start;
}

const GumboNode* parse_body_fragment(std::string_view text, parse_arena& arena) {
  parse_context context{&arena, {}};
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = arena_allocate;
  options.deallocator = arena_free;
  options.userdata = &context;
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;
  GumboOutput* output = nullptr;
  if (!parse_within(context, options, text, output)) {
    if (arena.out_of_memory()) throw std::bad_alloc();
    return nullptr;
  }
  return output->root;
}
