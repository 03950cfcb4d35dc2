#include "update/page_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "store/body.h"

namespace {

constexpr std::size_t read_block = 8192;
// The seven header lines of a page take about 300 bytes: a smaller first
// block copies less, and longer heads simply take another read.
constexpr std::size_t head_block = 2048;

// Closes the descriptor when the scope ends.
struct open_file {
  int fd;
  ~open_file() {
    if (fd >= 0) ::close(fd);
  }
};

// Appends up to `size` bytes to `text`; gives the number read, 0 at the
// end or on an error.
std::size_t read_more(int fd, std::string& text, std::size_t size) {
  std::size_t old_size = text.size();
  text.resize(old_size + size);
  ssize_t got;
  do {
    got = ::read(fd, text.data() + old_size, size);
  } while (got < 0 && errno == EINTR);
  text.resize(old_size + static_cast<std::size_t>(got > 0 ? got : 0));
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

}  // namespace

page_directory::page_directory(const std::string& dir)
    : fd_(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

page_directory::~page_directory() {
  if (fd_ >= 0) ::close(fd_);
}

int page_directory::open_file(const std::string& name) {
  if (fd_ < 0) return -1;
  if (keep_access_time_) {
    int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
    // Only the owner of a file may keep its access time.
    if (fd >= 0 || errno != EPERM) return fd;
    keep_access_time_ = false;
  }
  return ::openat(fd_, name.c_str(), O_RDONLY | O_CLOEXEC);
}

bool page_directory::file_status(const std::string& name, struct stat& status) const {
  return fd_ >= 0 && ::fstatat(fd_, name.c_str(), &status, 0) == 0;
}

bool read_head_lines(page_directory& dir, const std::string& name, std::size_t count,
                     std::string& text, std::vector<std::string_view>& lines) {
  lines.clear();
  text.clear();
  open_file file{dir.open_file(name)};
  if (file.fd < 0) return false;
  // Read until the text holds `count` line ends or the file ends; the
  // views are taken only then, as the text may move while it grows.
  std::size_t found = 0;
  std::size_t scanned = 0;
  bool at_end = false;
  while (found < count) {
    std::size_t newline = text.find('\n', scanned);
    if (newline != std::string::npos) {
      ++found;
      scanned = newline + 1;
      continue;
    }
    scanned = text.size();
    if (at_end) break;
    at_end = read_more(file.fd, text, text.empty() ? head_block : read_block) == 0;
  }
  split_head_lines(text, count, lines);
  return true;
}

void split_head_lines(std::string_view text, std::size_t count,
                      std::vector<std::string_view>& lines) {
  lines.clear();
  while (lines.size() < count && !text.empty()) {
    std::size_t newline = text.find('\n');
    std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
}

std::size_t piece_length(std::string_view text, std::size_t start) {
  std::size_t limit = std::min(max_line_piece, text.size() - start);
  std::size_t newline = text.substr(start, limit).find('\n');
  return newline == std::string_view::npos ? limit : newline + 1;
}

std::vector<page_piece> page_pieces(std::string_view page) {
  std::vector<page_piece> pieces;
  bool starts_line = true;
  for (std::size_t start = 0; start < page.size();) {
    std::string_view piece = page.substr(start, piece_length(page, start));
    pieces.push_back({piece, starts_line});
    starts_line = piece.back() == '\n';
    start += piece.size();
  }
  return pieces;
}
