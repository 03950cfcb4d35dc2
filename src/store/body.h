// The lines of a message body.
//
// A body is a sequence of lines exactly as the mailbox reader got them: each
// at most 999 bytes with its newline if it had one; a physical line longer
// than that arrives as several lines ("pieces"). The trailing blank lines of
// a body are kept as empty lines. All the text of a body lives in one
// contiguous block of the store's arena; a message_body is a cheap view that
// stays valid until the store is reset.
#ifndef CORVANE_STORE_BODY_H
#define CORVANE_STORE_BODY_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t max_line_piece = 999;

// One line of a body.
struct body_line {
  std::string_view text;    // empty for a trailing blank line that was emptied
  bool starts_line = true;  // false for the second and later pieces of a long line
};

// A view of one message's lines.
struct message_body {
  std::string_view text;                  // every line, concatenated
  const std::uint16_t* pieces = nullptr;  // per line: length | continues_flag
  std::uint32_t count = 0;                // number of lines

  static constexpr std::uint16_t continues_flag = 0x8000;

  class iterator {
   public:
    iterator(const message_body* body, std::uint32_t index, std::size_t offset)
        : body_(body), index_(index), offset_(offset) {}
    body_line operator*() const;
    iterator& operator++();
    bool operator==(const iterator& other) const { return index_ == other.index_; }
    bool operator!=(const iterator& other) const { return index_ != other.index_; }

   private:
    const message_body* body_;
    std::uint32_t index_;
    std::size_t offset_;
  };

  iterator begin() const { return iterator(this, 0, 0); }
  iterator end() const { return iterator(this, count, text.size()); }
  std::size_t size() const { return count; }
};

// Collects the lines of the message being read; reused from message to
// message.
struct body_builder {
  std::string text;
  std::vector<std::uint16_t> pieces;

  // Appends one line (at most max_line_piece bytes).
  // REQUIRES: line.size() <= max_line_piece.
  void append_body_line(std::string_view line, bool starts_line = true);

  // Looks at the line before the first empty line after the first line
  // (the last line when there is none), empties it when it is blank (begins
  // with a newline) and gives true; else gives false. Called until it gives
  // false, it empties every blank line at the end of the body: on "a\n",
  // "\n", "\n" it gives true, true, false and leaves "a\n", "", "". An
  // empty body gives false.
  bool blank_trailing_line();

  void clear();

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // Where blank_trailing_line looks: the first empty line after the first
  // line (npos: none), and the bytes of the lines after it.
  std::size_t first_empty = npos;
  std::size_t bytes_after_first_empty = 0;
};

// Storage for the text of every body of the run, in large blocks; a body
// too big to share a block gets one of its own. Nothing is freed before the
// arena is dropped.
struct body_arena {
  std::vector<std::unique_ptr<char[]>> blocks;        // shared blocks, the last one being filled
  std::vector<std::unique_ptr<char[]>> large_blocks;  // one big body each
  std::size_t used = 0;                               // bytes used in the last shared block
  std::size_t capacity = 0;                           // size of the last shared block

  // Copies `text` into the arena; the view lives until the arena is dropped.
  std::string_view keep(std::string_view text);
  // Copies an array of piece lengths into the arena.
  const std::uint16_t* keep(const std::vector<std::uint16_t>& pieces);

 private:
  char* allocate(std::size_t size, std::size_t align);
};

// Moves every block of `from` into `into`, so views into them live as long
// as `into`; `from` is left empty.
void take_blocks(body_arena& into, body_arena& from);

// Copies the collected lines into `arena` and gives the lasting view.
message_body keep_body(body_arena& arena, const body_builder& builder);

#endif
