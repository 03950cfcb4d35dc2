/*
 * Replaces a file in one step by filling a temporary file beside it and renaming that over the
 * target. Mode bits are set before the rename, so the page never appears under its name with the
 * temporary file's mode. Failures after the temporary file exists remove it before the run ends.
 */
#include "driver/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "driver/settings.h"

namespace {

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the data; the loop goes on with the rest.
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

[[noreturn]] void write_failed(const std::string& path, const std::string& temp) {
  ::unlink(temp.c_str());
  fatal_error(format_text("Couldn't write \"%s\".", path.c_str()));
}

}  // namespace

void publish_file(const std::string& path, std::string_view contents) {
  struct stat old_status;
  bool existed = ::stat(path.c_str(), &old_status) == 0 && S_ISREG(old_status.st_mode);
  // Same directory as the target, because rename cannot cross file systems.
  std::string temp = directory_of(path) + "/.corvane-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) fatal_error(format_text("Couldn't write \"%s\".", path.c_str()));
  bool written = write_all(fd, contents);
  // close runs first so that the descriptor is released even after a failed write.
  if (::close(fd) != 0 || !written) write_failed(path, temp);
  mode_t mode = existed ? (old_status.st_mode & 07777) : static_cast<mode_t>(settings.filemode);
  if (::chmod(temp.c_str(), mode) != 0) {
    ::unlink(temp.c_str());
    fatal_error(format_text("Couldn't chmod \"%s\" to %lo.", path.c_str(),
                            static_cast<unsigned long>(mode)));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) write_failed(path, temp);
}
