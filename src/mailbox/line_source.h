// Reading an input as the pieces that fgets() with a 1000-byte buffer gives.
//
// A piece is at most max_line_piece (999) bytes: a whole line with its
// newline, or, for a longer line, its next 999 bytes; the last line of an
// input may lack its newline. The input is read in large blocks, so a piece
// costs no system call and no allocation of its own.
//
// Line ends are judged message by message: a line that begins with "From "
// (the form of a separator line) decides for itself and the lines after it,
// up to the next such line; the first line of the input decides for the
// lines before the first separator. When the deciding line ends in CR LF, a
// carriage return directly before a newline is dropped as the line is read,
// and the pieces are counted on the text without it, so a line gives the
// same pieces as it would in a file with bare LF ends. When it ends in a
// bare LF (or no newline follows), every byte passes through, stray
// carriage returns too. A mailbox that gathered CR LF messages among LF ones
// is so read as if each had been written with bare LF ends.
//
// A NUL byte is read as a question mark, one for one, so it never cuts a
// line or hides the rest of it. It is not read as a blank: a blank would
// let "From\0x ..." inside a body pass for a separator line and split the
// message. Every other byte (invalid UTF-8, carriage returns not dropped
// above) passes through unchanged.
#ifndef CORVANE_MAILBOX_LINE_SOURCE_H
#define CORVANE_MAILBOX_LINE_SOURCE_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/body.h"

constexpr std::size_t default_read_block = std::size_t{1} << 20;

// What a separator line begins with.
constexpr std::string_view separator_start = "From ";

// One piece of a line.
struct line_piece {
  std::string_view text;     // valid until the next call of next()
  bool starts_line = true;   // false for the second and later pieces of a long line
  bool dropped_cr = false;   // a carriage return before its newline was dropped
  std::uint64_t offset = 0;  // where its bytes begin in the input
};

// How the lines of an input end; decided at the first newline and again at
// the newline of every separator line.
enum class line_ends { undecided, lf, crlf };

class line_source {
 public:
  // Reads from the open descriptor `fd`, which the caller keeps and closes.
  // REQUIRES: block_size > max_line_piece.
  explicit line_source(int fd, std::size_t block_size = default_read_block);

  // Reads the `length` bytes of the regular file `fd` from `start` on, as
  // if they were the whole input (offsets still count from the file's
  // start); a read that gives fewer bytes fails.
  // REQUIRES: block_size > max_line_piece.
  line_source(int fd, std::uint64_t start, std::uint64_t length, std::size_t block_size);

  // The same for a range already in memory: `bytes` are the `length` bytes
  // the input holds from `start` on. They are copied as they are read into
  // `buffer`, which the caller keeps for the next range and which holds at
  // least `block_size` bytes, and are left as they are.
  line_source(const char* bytes, std::uint64_t start, std::uint64_t length, std::size_t block_size,
              char* buffer);

  // Passes over a UTF-8 byte-order mark (EF BB BF) that stands at the very
  // start of the input, offset 0, so that the first piece is the line
  // behind it; an input that begins later, or with other bytes, is read as
  // it is. Called before the first next().
  void skip_byte_order_mark() { mark_pending_ = buffer_offset_ == 0 && position_ == 0; }

  // The next piece, or false at the end of the input. A read error ends the
  // input as the end of file would, and failed() tells it apart.
  bool next(line_piece& piece);

  // Passes over whole lines without giving them as pieces, from the start
  // of a line up to the next line that begins with separator_start, or up
  // to what the bytes read so far hold; later lines are left to next().
  // `last` becomes the last piece of the last line passed over, as next()
  // would have given it. False, with nothing passed over, when no whole line
  // could be: inside a line, before the first line end, at a line that
  // begins with separator_start, or where too few bytes are read to tell.
  bool skip_lines(line_piece& last);

  // True when reading stopped on an error rather than at the end of input
  // (a directory given as the mailbox, an I/O error).
  bool failed() const { return failed_; }

  // How the current lines end: undecided until the first newline was read,
  // and again while a separator line is read.
  line_ends ends() const { return ends_; }

  // Appends to `out` the bytes the input held for `piece`, the piece the
  // last call of next() gave: its text with the dropped carriage return
  // put back and every NUL byte in place of the question mark it was read
  // as. Example: the piece "a?\n" of the input "a\0\r\n" in a CR LF
  // mailbox appends "a\0\r\n".
  void append_input_bytes(const line_piece& piece, std::string& out) const;

 private:
  // Makes the input the `length` bytes from `start` on.
  void read_range(std::uint64_t start, std::uint64_t length);
  // Moves the unread bytes to the front and reads behind them; sets at_end_
  // when nothing more came.
  void refill();
  // Reads what comes next into the free end of the buffer; gives the bytes
  // read, 0 at the end of the input, or -1 on an error.
  ssize_t read_more();

  int fd_;
  std::size_t capacity_;
  std::unique_ptr<char[]> owned_;  // the buffer, unless the caller lends one
  char* buffer_;
  std::size_t position_ = 0;  // first unread byte
  std::size_t end_ = 0;       // end of the bytes read
  std::uint64_t buffer_offset_ = 0;        // where buffer_[0] stands in the input
  bool ranged_ = false;                    // reads a range: with pread(), or from memory_
  std::uint64_t range_end_ = 0;            // with ranged_: where the range ends
  const char* memory_ = nullptr;           // with ranged_: the range's bytes, when in memory
  std::uint64_t range_start_ = 0;          // with memory_: where its first byte stands
  // NUL bytes read as "?", from nul_first_ on those of the current piece
  // and later ones. (A vector: a deque would allocate for every source.)
  std::vector<std::uint64_t> nul_offsets_;
  std::size_t nul_first_ = 0;
  bool at_end_ = false;       // the input gave its last byte
  bool failed_ = false;       // a read failed
  bool line_start_ = true;    // the next piece begins a physical line
  bool mark_pending_ = false;  // a byte-order mark at the start is to be passed over
  line_ends ends_ = line_ends::undecided;
};

#endif
