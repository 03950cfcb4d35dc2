#include "mailbox/line_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "mime/utf8_text.h"

line_source::line_source(int fd, std::size_t block_size)
    : fd_(fd),
      capacity_(block_size),
      owned_(std::make_unique_for_overwrite<char[]>(block_size)),
      buffer_(owned_.get()) {}

line_source::line_source(int fd, std::uint64_t start, std::uint64_t length, std::size_t block_size)
    : line_source(fd, block_size) {
  read_range(start, length);
}

line_source::line_source(const char* bytes, std::uint64_t start, std::uint64_t length,
                         std::size_t block_size, char* buffer)
    : fd_(-1), capacity_(block_size), buffer_(buffer), memory_(bytes), range_start_(start) {
  read_range(start, length);
}

void line_source::read_range(std::uint64_t start, std::uint64_t length) {
  buffer_offset_ = start;
  ranged_ = true;
  range_end_ = start + length;
}

bool line_source::next(line_piece& piece) {
  for (;;) {
    std::size_t available = end_ - position_;
    if (mark_pending_) {
      if (available < byte_order_mark.size() && !at_end_) {
        refill();
        continue;
      }
      if (std::string_view(buffer_ + position_, available).starts_with(byte_order_mark))
        position_ += byte_order_mark.size();
      mark_pending_ = false;
      continue;
    }
    if (line_start_ && available < separator_start.size() && !at_end_) {
      refill();  // too few bytes to tell a separator line: look again
      continue;
    }
    // A separator line decides anew how the lines of its message end.
    if (line_start_ && std::string_view(buffer_ + position_, available).starts_with(separator_start))
      ends_ = line_ends::undecided;
    // Unless the ends are known to be bare LF, a 999-byte piece may still
    // end in a newline one byte further on, after a carriage return that is
    // dropped: one byte more is looked at.
    std::size_t look = ends_ == line_ends::lf ? max_line_piece : max_line_piece + 1;
    std::size_t window = available < look ? available : look;
    char* start = buffer_ + position_;
    char* newline = static_cast<char*>(std::memchr(start, '\n', window));
    std::size_t length = 0;    // bytes of the piece
    std::size_t consumed = 0;  // bytes of input it takes
    bool ends_line = false;
    if (newline != nullptr) {
      std::size_t at = static_cast<std::size_t>(newline - start);
      bool after_cr = at > 0 && start[at - 1] == '\r';
      if (ends_ == line_ends::undecided) ends_ = after_cr ? line_ends::crlf : line_ends::lf;
      if (ends_ == line_ends::crlf && after_cr) {
        // The newline takes the carriage return's place.
        start[at - 1] = '\n';
        length = at;
        consumed = at + 1;
        ends_line = true;
      } else if (at < max_line_piece) {
        length = at + 1;
        consumed = length;
        ends_line = true;
      } else {
        length = max_line_piece;  // the newline alone is the next piece
        consumed = length;
      }
    } else if (available >= look) {
      length = max_line_piece;
      consumed = length;
    } else if (!at_end_) {
      refill();  // moves the unread bytes: look again
      continue;
    } else {
      if (available == 0) return false;
      length = available;
      consumed = length;
    }
    piece.text = std::string_view(start, length);
    piece.starts_line = line_start_;
    piece.dropped_cr = consumed > length;
    piece.offset = buffer_offset_ + position_;
    // NUL bytes of earlier pieces are of no more use.
    while (nul_first_ < nul_offsets_.size() && nul_offsets_[nul_first_] < piece.offset) ++nul_first_;
    if (nul_first_ == nul_offsets_.size()) {
      nul_offsets_.clear();
      nul_first_ = 0;
    }
    line_start_ = ends_line;
    position_ += consumed;
    return true;
  }
}

bool line_source::skip_lines(line_piece& last) {
  if (!line_start_ || ends_ == line_ends::undecided) return false;
  char* line = buffer_ + position_;
  char* end = buffer_ + end_;
  char* last_line = nullptr;
  char* last_newline = nullptr;
  while (static_cast<std::size_t>(end - line) >= separator_start.size() &&
         std::memcmp(line, separator_start.data(), separator_start.size()) != 0) {
    char* newline = static_cast<char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
    if (newline == nullptr) break;
    last_line = line;
    last_newline = newline;
    line = newline + 1;
  }
  if (last_line == nullptr) return false;
  // The last piece of the line: what is left after its whole 999-byte
  // pieces (counted without a carriage return that is dropped), and the
  // newline.
  std::size_t text = static_cast<std::size_t>(last_newline - last_line);
  bool dropped_cr = ends_ == line_ends::crlf && text > 0 && last_newline[-1] == '\r';
  if (dropped_cr) --text;
  std::size_t tail = text % max_line_piece;
  char* piece_start = last_line + (text - tail);
  // As next() does: the newline takes the carriage return's place.
  piece_start[tail] = '\n';
  last.text = std::string_view(piece_start, tail + 1);
  last.starts_line = piece_start == last_line;
  last.dropped_cr = dropped_cr;
  last.offset = buffer_offset_ + static_cast<std::uint64_t>(piece_start - buffer_);
  position_ = static_cast<std::size_t>(last_newline + 1 - buffer_);
  return true;
}

void line_source::refill() {
  std::size_t unread = end_ - position_;
  std::memmove(buffer_, buffer_ + position_, unread);
  buffer_offset_ += position_;
  position_ = 0;
  end_ = unread;
  ssize_t got = read_more();
  if (got <= 0) {
    at_end_ = true;
    failed_ = got < 0;
    return;
  }
  // A NUL would end the line for every text function that follows; it is
  // read as a question mark instead, never as a blank, which would let
  // "From\0x" pass for the start of a separator line.
  char* fresh = buffer_ + end_;
  char* fresh_end = fresh + got;
  while (char* nul = static_cast<char*>(std::memchr(fresh, '\0', fresh_end - fresh))) {
    *nul = '?';
    nul_offsets_.push_back(buffer_offset_ + static_cast<std::uint64_t>(nul - buffer_));
    fresh = nul + 1;
  }
  end_ += static_cast<std::size_t>(got);
}

ssize_t line_source::read_more() {
  std::size_t room = capacity_ - end_;
  ssize_t got;
  if (!ranged_) {
    do {
      got = ::read(fd_, buffer_ + end_, room);
    } while (got < 0 && errno == EINTR);
    return got;
  }
  std::uint64_t from = buffer_offset_ + end_;
  if (from >= range_end_) return 0;
  if (range_end_ - from < room) room = static_cast<std::size_t>(range_end_ - from);
  if (memory_ != nullptr) {
    std::memcpy(buffer_ + end_, memory_ + (from - range_start_), room);
    return static_cast<ssize_t>(room);
  }
  do {
    got = ::pread(fd_, buffer_ + end_, room, static_cast<off_t>(from));
  } while (got < 0 && errno == EINTR);
  // The range was all there once: a file cut short since then is an error.
  return got == 0 ? -1 : got;
}

void line_source::append_input_bytes(const line_piece& piece, std::string& out) const {
  std::size_t base = out.size();
  if (piece.dropped_cr) {
    // The newline stands where the carriage return was.
    out += piece.text.substr(0, piece.text.size() - 1);
    out += "\r\n";
  } else {
    out += piece.text;
  }
  std::uint64_t end = piece.offset + (out.size() - base);
  for (std::size_t k = nul_first_; k < nul_offsets_.size(); ++k) {
    std::uint64_t nul = nul_offsets_[k];
    if (nul >= end) break;
    if (nul >= piece.offset) out[base + static_cast<std::size_t>(nul - piece.offset)] = '\0';
  }
}
