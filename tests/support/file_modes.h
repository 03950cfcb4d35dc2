// Permission bits in tests: reading them and choosing the umask for a while.
#ifndef CORVANE_TESTS_SUPPORT_FILE_MODES_H
#define CORVANE_TESTS_SUPPORT_FILE_MODES_H

#include <sys/stat.h>

#include <string>

// The permission bits of `path` (following links); -1 when its status
// cannot be read.
inline int mode_of(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return -1;
  return static_cast<int>(status.st_mode & 07777);
}

// Sets the umask for the lifetime of one object; the earlier one comes back
// when it goes out of scope.
class scoped_umask {
 public:
  explicit scoped_umask(mode_t mask) : saved_(::umask(mask)) {}
  ~scoped_umask() { ::umask(saved_); }
  scoped_umask(const scoped_umask&) = delete;
  scoped_umask& operator=(const scoped_umask&) = delete;

 private:
  mode_t saved_;
};

#endif
