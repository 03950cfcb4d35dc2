// Reading article pages back: the whole text, or only its first lines.
#ifndef CORVANE_UPDATE_PAGE_TEXT_H
#define CORVANE_UPDATE_PAGE_TEXT_H

#include <sys/stat.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A directory whose files are read one by one by name: the directory's
// own path is walked once, not again for every file, and reading does not
// update the files' access times where the owner of the process may ask
// for that.
class page_directory {
 public:
  // Opens `dir`; when that fails, no file of it can be opened.
  explicit page_directory(const std::string& dir);
  ~page_directory();
  page_directory(const page_directory&) = delete;
  page_directory& operator=(const page_directory&) = delete;

  // A descriptor for reading the file `name` of the directory, or -1 when
  // it cannot be opened. The caller closes it.
  int open_file(const std::string& name);

  // The status of the file `name` of the directory, links followed; false
  // when it cannot be had.
  bool file_status(const std::string& name, struct stat& status) const;

 private:
  int fd_;
  // Cleared when the kernel refuses it; files are opened from several
  // threads at once.
  std::atomic<bool> keep_access_time_ = true;
};

// Puts the first `count` lines of the file `name` in `dir` into `lines`,
// each with its line end if it has one; fewer when the file has fewer lines
// (a last line without line end counts). The lines are views into `text`,
// which holds what was read; both are emptied first, so a caller reading
// many pages reuses their storage. Reads in blocks and stops at the block
// that holds the last line wanted, so a page costs one read in the usual
// case. False when the file cannot be opened; a read error ends the lines
// read so far.
bool read_head_lines(page_directory& dir, const std::string& name, std::size_t count,
                     std::string& text, std::vector<std::string_view>& lines);

// Puts the first `count` lines of `text` into `lines` (emptied first), each
// with its line end if it has one; fewer when `text` has fewer (a last line
// without line end counts). The lines are views into `text`.
void split_head_lines(std::string_view text, std::size_t count,
                      std::vector<std::string_view>& lines);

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
