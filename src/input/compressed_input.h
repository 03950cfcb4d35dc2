// Mailboxes compressed with gzip, bzip2, xz or zstd: recognised by the
// first bytes of their content, whatever their names, and decompressed as
// they are read by the libraries made for each (zlib, libbz2, liblzma,
// libzstd).
#ifndef CORVANE_INPUT_COMPRESSED_INPUT_H
#define CORVANE_INPUT_COMPRESSED_INPUT_H

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

enum class compression { none, gzip, bzip2, xz, zstd };

// How many first bytes of an input compression_of needs to tell.
constexpr std::size_t magic_length = 6;

// The compression whose magic bytes `start` begins with: gzip 1F 8B,
// bzip2 "BZh", xz FD "7zXZ" 00, zstd 28 B5 2F FD; none for anything else
// (a mailbox begins with text).
compression compression_of(std::string_view start);

// Bytes read from a descriptor, the first of them already read: `head`,
// then what read() on `fd` gives. The caller keeps and closes `fd`.
class byte_reader {
 public:
  byte_reader(int fd, std::string head) : fd_(fd), head_(std::move(head)) {}

  // Reads up to `size` bytes into `out`: the number read, 0 at the end of
  // the input, -1 on an error.
  ssize_t read(char* out, std::size_t size);

 private:
  int fd_;
  std::string head_;
  std::size_t head_used_ = 0;
};

// Where bytes go as they come; false stops the work (a write failed).
using byte_sink = std::function<bool(std::string_view)>;

// Decompresses all that `source` gives, compressed as `kind` (not none),
// handing the bytes to `sink` as they come out: every member of a gzip
// file of several members, every stream of a bzip2 or xz file and every
// frame of a zstd one. False when the data is damaged or ends before its
// end (a file cut short), when a read fails or the sink refuses.
bool decompress(compression kind, byte_reader& source, const byte_sink& sink);

// Hands all that `source` gives to `sink` unchanged; false when a read
// fails or the sink refuses.
bool copy_bytes(byte_reader& source, const byte_sink& sink);

#endif
