/*
 * Finds cut points for parallel reading by scanning forward from each equal share to the next
 * separator line after an empty line.
 */
#include "mailbox/part_starts.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view part_mark = "\n\nFrom ";
constexpr std::size_t search_block = std::size_t{1} << 16;

// The first place at or after `from` (at least 2) where a separator line
// follows an empty line, or `size` when there is none.
std::uint64_t next_part_start(int fd, std::uint64_t from, std::uint64_t size) {
  std::string block(search_block + part_mark.size(), '\0');
  // Starts two bytes early, as the separator itself may lie at `from`. Blocks overlap by the
  // mark's length, so a mark across a block border is still found.
  for (std::uint64_t at = from - 2; at < size; at += search_block) {
    ssize_t got;
    do {
      got = ::pread(fd, block.data(), block.size(), static_cast<off_t>(at));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return size;
    std::string_view text(block.data(), static_cast<std::size_t>(got));
    std::size_t found = text.find(part_mark);
    if (found != std::string_view::npos) return at + found + 2;
  }
  return size;
}

}  // namespace

std::vector<std::uint64_t> part_starts(int fd, std::uint64_t size, unsigned parts) {
  std::vector<std::uint64_t> starts{0};
  for (unsigned k = 1; k < parts; ++k) {
    std::uint64_t share = size / parts * k;
    // With 1000 bytes in 4 parts, a start found at 600 moves the search for share 500 to 602, so
    // starts keep ascending.
    std::uint64_t from = share > starts.back() + 2 ? share : starts.back() + 2;
    if (from >= size) break;
    std::uint64_t start = next_part_start(fd, from, size);
    if (start >= size) break;
    starts.push_back(start);
  }
  return starts;
}
