// Reading article pages back: the whole text, or only its first lines.
#ifndef CORVANE_UPDATE_PAGE_TEXT_H
#define CORVANE_UPDATE_PAGE_TEXT_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The first `count` lines of the file at `path`, each with its line end if
// it has one; fewer when the file has fewer lines (a last line without line
// end counts). Reads in large blocks and stops at the block that holds the
// last line wanted, so a page costs one read in the usual case. nullopt
// when the file cannot be opened; a read error ends the lines read so far.
std::optional<std::vector<std::string>> read_head_lines(const std::string& path,
                                                        std::size_t count);

// The whole text of the file at `path`, or nullopt when it cannot be opened
// or read.
std::optional<std::string> read_whole_file(const std::string& path);

// The length of the piece of `text` that starts at `start`, as a line reader
// with a 1000-byte buffer gives it: through the next line end when that
// comes within 999 bytes, else 999 bytes.
// REQUIRES: start < text.size().
std::size_t piece_length(std::string_view text, std::size_t start);

// One piece of a page and whether it is the first piece of its physical
// line (the page's first piece, or one right after a line end).
struct page_piece {
  std::string_view text;
  bool starts_line;
};

// The pieces of `page` in order, as piece_length cuts them; none for an
// empty page. Example: 999 "x" then "<b>\n" -> {999 "x", true}, {"<b>\n", false}.
std::vector<page_piece> page_pieces(std::string_view page);

#endif
