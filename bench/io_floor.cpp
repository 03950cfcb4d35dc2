// The I/O floor of an archive run: reads a mailbox once in large blocks
// and writes a given number of files with a given total of bytes into a
// directory, each with one open, one write and one close. No program that
// reads that mailbox and writes that archive can do less I/O; the benchmark
// script compares corvane's run against this one.
//
// Usage: io_floor MBOX DIR FILES BYTES
// The files are named like article pages ("0000.html", ...); their sizes
// differ by at most one byte; their text is taken from the mailbox block
// read last, repeated where a file is longer than the block. DIR is made
// when missing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::size_t read_block = std::size_t{1} << 20;

[[noreturn]] void fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "io_floor: %s \"%s\": %s\n", what, path.c_str(), std::strerror(errno));
  std::exit(1);
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The mailbox, read block by block as the files are written.
class mailbox_blocks {
 public:
  explicit mailbox_blocks(const std::string& path) : path_(path), buffer_(new char[read_block]) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) fail("cannot open", path);
    struct stat status;
    if (::fstat(fd_, &status) != 0) fail("cannot stat", path);
    size_ = static_cast<std::uint64_t>(status.st_size);
    // Something to write even from an empty mailbox.
    for (std::size_t i = 0; i < read_block; ++i) buffer_[i] = static_cast<char>('a' + i % 26);
    filled_ = read_block;
  }
  ~mailbox_blocks() { ::close(fd_); }

  // Reads on until `fraction` of the mailbox has been read.
  void read_up_to(double fraction) {
    while (!at_end_ && static_cast<double>(read_) < fraction * static_cast<double>(size_))
      read_next();
  }
  void read_rest() {
    while (!at_end_) read_next();
  }

  const char* data() const { return buffer_.get(); }
  std::size_t size() const { return filled_; }

 private:
  void read_next() {
    ssize_t got;
    do {
      got = ::read(fd_, buffer_.get(), read_block);
    } while (got < 0 && errno == EINTR);
    if (got < 0) fail("cannot read", path_);
    if (got == 0) {
      at_end_ = true;
      return;
    }
    filled_ = static_cast<std::size_t>(got);
    read_ += static_cast<std::uint64_t>(got);
  }

  std::string path_;
  std::unique_ptr<char[]> buffer_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint64_t read_ = 0;
  std::size_t filled_ = 0;
  bool at_end_ = false;
};

void write_one(const std::string& path, const mailbox_blocks& source, std::uint64_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail("cannot create", path);
  bool written = true;
  while (size > 0 && written) {
    std::size_t part = size < source.size() ? static_cast<std::size_t>(size) : source.size();
    written = write_all(fd, source.data(), part);
    size -= part;
  }
  if (::close(fd) != 0 || !written) fail("cannot write", path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: io_floor MBOX DIR FILES BYTES\n");
    return 1;
  }
  std::string dir = argv[2];
  std::uint64_t files = std::strtoull(argv[3], nullptr, 10);
  std::uint64_t bytes = std::strtoull(argv[4], nullptr, 10);
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) fail("cannot create", dir);

  mailbox_blocks mailbox(argv[1]);
  char name[32];
  for (std::uint64_t i = 0; i < files; ++i) {
    mailbox.read_up_to(static_cast<double>(i + 1) / static_cast<double>(files));
    std::uint64_t size = bytes / files + (i < bytes % files ? 1 : 0);
    std::snprintf(name, sizeof name, "/%.4llu.html", static_cast<unsigned long long>(i));
    write_one(dir + name, mailbox, size);
  }
  mailbox.read_rest();
  return 0;
}
