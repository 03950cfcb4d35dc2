#include "store/body.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

constexpr std::size_t arena_block = std::size_t{1} << 24;
constexpr std::size_t max_shared_size = arena_block / 16;

std::uint16_t piece_length(std::uint16_t piece) {
  return piece & static_cast<std::uint16_t>(~message_body::continues_flag);
}

}  // namespace

body_line message_body::iterator::operator*() const {
  std::uint16_t piece = body_->pieces[index_];
  return body_line{body_->text.substr(offset_, piece_length(piece)), (piece & continues_flag) == 0};
}

message_body::iterator& message_body::iterator::operator++() {
  offset_ += piece_length(body_->pieces[index_]);
  ++index_;
  return *this;
}

void body_builder::append_body_line(std::string_view line, bool starts_line) {
  assert(line.size() <= max_line_piece);
  std::uint16_t piece = static_cast<std::uint16_t>(line.size());
  if (!starts_line) piece |= message_body::continues_flag;
  if (first_empty != npos) {
    bytes_after_first_empty += line.size();
  } else if (line.empty() && !pieces.empty()) {
    first_empty = pieces.size();
  }
  pieces.push_back(piece);
  text.append(line);
}

bool body_builder::blank_trailing_line() {
  if (pieces.empty()) return false;
  // The line looked at: the one before the first empty line after the first
  // line, or the last line. Its text ends where the bytes of the lines
  // behind the first empty line begin (the end of `text`, unless empty lines
  // were appended between others).
  std::size_t line = first_empty == npos ? pieces.size() - 1 : first_empty - 1;
  std::size_t length = piece_length(pieces[line]);
  std::size_t start = text.size() - bytes_after_first_empty - length;
  if (length == 0 || text[start] != '\n') return false;
  text.erase(start, length);
  pieces[line] &= message_body::continues_flag;
  if (line > 0) first_empty = line;
  return true;
}

void body_builder::clear() {
  text.clear();
  pieces.clear();
  first_empty = npos;
  bytes_after_first_empty = 0;
}

char* body_arena::allocate(std::size_t size, std::size_t align) {
  // A big body gets a block of its own, so the shared block keeps its room.
  if (size > max_shared_size) {
    large_blocks.emplace_back(new char[size]);
    return large_blocks.back().get();
  }
  std::size_t start = (used + align - 1) / align * align;
  if (blocks.empty() || start > capacity || capacity - start < size) {
    // Left uninitialised: every byte handed out is written by the caller.
    blocks.emplace_back(new char[arena_block]);
    capacity = arena_block;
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

void take_blocks(body_arena& into, body_arena& from) {
  if (!from.blocks.empty()) {
    // The last block taken is the one new bodies go on filling.
    for (auto& block : from.blocks) into.blocks.push_back(std::move(block));
    into.used = from.used;
    into.capacity = from.capacity;
  }
  for (auto& block : from.large_blocks) into.large_blocks.push_back(std::move(block));
  from = body_arena{};
}
