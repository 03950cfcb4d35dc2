// Parsing HTML with libgumbo within a fixed amount of memory.
//
// Misnested formatting markup makes an HTML5 parser rebuild the same
// elements again and again ("<div><b a=1><b a=2>...</div><div>x</div>..."):
// 40 KB of it grow into a tree of a gigabyte. The parse here takes its
// memory from an arena with a budget and is abandoned as soon as it asks
// for more.
#ifndef CORVANE_PAGES_BOUNDED_PARSE_H
#define CORVANE_PAGES_BOUNDED_PARSE_H

#include <gumbo.h>

#include <cstddef>
#include <string_view>

// The memory a parse may take: this many bytes per byte of input, plus
// parse_budget_base. Ordinary markup takes 1 to 40 bytes per byte; a run of
// nothing but bare tags ("<p><p><p>...") about 70.
constexpr std::size_t parse_budget_per_byte = 128;
constexpr std::size_t parse_budget_base = 4 << 20;

// Memory handed out to the parser, all freed together when the arena goes.
class parse_arena {
 public:
  explicit parse_arena(std::size_t budget) : budget_(budget) {}
  ~parse_arena();
  parse_arena(const parse_arena&) = delete;
  parse_arena& operator=(const parse_arena&) = delete;

  // `size` bytes, or nullptr once the total handed out would exceed the
  // budget or the system has no memory left (the reason is kept).
  void* allocate(std::size_t size);
  bool out_of_memory() const { return out_of_memory_; }

 private:
  struct block;
  block* last_ = nullptr;
  std::size_t used_ = 0;      // bytes used in the last block
  std::size_t capacity_ = 0;  // usable bytes of the last block
  std::size_t total_ = 0;     // bytes handed out so far
  std::size_t budget_;
  bool out_of_memory_ = false;
};

// `text` parsed as the content of a page body (a fragment in the context of
// body), every allocation taken from `arena`. nullptr when the arena's
// budget ran out; the tree lives as long as the arena. Ends the run with
// "Ran out of memory!" when the system has no memory left.
const GumboNode* parse_body_fragment(std::string_view text, parse_arena& arena);

#endif
