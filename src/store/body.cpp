#include "store/body.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t arena_block = std::size_t{1} << 24;

std::uint16_t piece_length(std::uint16_t piece) {
  return piece & static_cast<std::uint16_t>(~message_body::continues_flag);
}

}  // namespace

body_line message_body::iterator::operator*() const {
  std::uint16_t piece = body_->pieces[index_];
  return body_line{body_->text.substr(offset_, piece_length(piece)),
                   (piece & continues_flag) == 0};
}

message_body::iterator& message_body::iterator::operator++() {
  offset_ += piece_length(body_->pieces[index_]);
  ++index_;
  return *this;
}

void body_builder::append_body_line(std::string_view line, bool starts_line) {
  std::uint16_t piece = static_cast<std::uint16_t>(line.size());
  if (!starts_line) piece |= message_body::continues_flag;
  pieces.push_back(piece);
  text.append(line);
}

bool body_builder::blank_trailing_line() {
  // The last line that still has text; the emptied ones all follow it.
  std::size_t end = text.size();
  for (std::size_t i = pieces.size(); i-- > 0;) {
    std::uint16_t length = piece_length(pieces[i]);
    if (length == 0) continue;
    std::size_t start = end - length;
    if (text[start] != '\n') return false;
    text.resize(start);
    pieces[i] &= message_body::continues_flag;
    return true;
  }
  return false;
}

void body_builder::clear() {
  text.clear();
  pieces.clear();
}

char* body_arena::allocate(std::size_t size, std::size_t align) {
  std::size_t start = (used + align - 1) / align * align;
  if (blocks.empty() || start > capacity || capacity - start < size) {
    std::size_t block = std::max(arena_block, size);
    blocks.push_back(std::make_unique<char[]>(block));
    capacity = block;
    start = 0;
  }
  used = start + size;
  return blocks.back().get() + start;
}

std::string_view body_arena::keep(std::string_view text) {
  if (text.empty()) return {};
  char* place = allocate(text.size(), 1);
  std::memcpy(place, text.data(), text.size());
  return std::string_view(place, text.size());
}

const std::uint16_t* body_arena::keep(const std::vector<std::uint16_t>& pieces) {
  if (pieces.empty()) return nullptr;
  std::size_t bytes = pieces.size() * sizeof(std::uint16_t);
  char* place = allocate(bytes, alignof(std::uint16_t));
  std::memcpy(place, pieces.data(), bytes);
  return reinterpret_cast<const std::uint16_t*>(place);
}

message_body keep_body(body_arena& arena, const body_builder& builder) {
  message_body body;
  body.text = arena.keep(builder.text);
  body.pieces = arena.keep(builder.pieces);
  body.count = static_cast<std::uint32_t>(builder.pieces.size());
  return body;
}
