// A directory under the system's temporary directory that is removed with
// everything in it when the object goes out of scope.
#ifndef CORVANE_TESTS_SUPPORT_TEMP_DIR_H
#define CORVANE_TESTS_SUPPORT_TEMP_DIR_H

#include <string>

class scoped_temp_dir {
 public:
  scoped_temp_dir();
  ~scoped_temp_dir();
  scoped_temp_dir(const scoped_temp_dir&) = delete;
  scoped_temp_dir& operator=(const scoped_temp_dir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The whole content of a file; empty when it cannot be read.
std::string read_file(const std::string& path);

// Writes `contents` to `path`, replacing it.
void write_file(const std::string& path, const std::string& contents);

// True when `path` exists.
bool file_exists(const std::string& path);

#endif
