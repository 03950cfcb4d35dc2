// A file of the archive mapped into memory for reading, so that a lookup
// touches only the pages of the file it needs.
#ifndef CORVANE_ARCHIVE_DIR_MAPPED_FILE_H
#define CORVANE_ARCHIVE_DIR_MAPPED_FILE_H

#include <string>
#include <string_view>

class mapped_file {
 public:
  // Maps the regular file at `path`; a file that is missing or cannot be
  // mapped gives an object that is not open(). An empty file is open and
  // empty.
  explicit mapped_file(const std::string& path);
  ~mapped_file();
  mapped_file(mapped_file&& other) noexcept;
  mapped_file& operator=(mapped_file&&) = delete;
  mapped_file(const mapped_file&) = delete;
  mapped_file& operator=(const mapped_file&) = delete;

  bool open() const { return open_; }
  // The file's bytes, valid while the object lives.
  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  bool open_ = false;
};

#endif
