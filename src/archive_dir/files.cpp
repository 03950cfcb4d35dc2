#include "archive_dir/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include <cerrno>
#include <cstdio>

#include "archive_dir/shown_path.h"
#include "settings/settings.h"

namespace {

constexpr std::size_t read_block = 8192;

// Closes the descriptor when the scope ends.
struct open_file {
  int fd;
  ~open_file() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool is_directory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool is_regular_file(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::vector<std::string> directory_names(const std::string& dir) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir.c_str()), ::closedir);
  if (!stream) return names;
  while (const dirent* entry = ::readdir(stream.get())) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void make_archive_dir(const std::string& dir, bool announce) {
  if (is_directory(dir)) return;
  mode_t mode = static_cast<mode_t>(settings.dirmode);
  if (::mkdir(dir.c_str(), mode) != 0) {
    // Another run that made it a moment ago has done the work.
    if (errno == EEXIST && is_directory(dir)) return;
    fatal_error(format_text("Couldn't create archive directory \"%s\".", shown_path(dir).c_str()));
  }
  if (announce) announce_archive_dir(dir);
  // mkdir honours the umask; the archive's mode must not depend on it.
  if (::chmod(dir.c_str(), mode) != 0)
    fatal_error(format_text("Couldn't chmod \"%s\" to %lo.", shown_path(dir).c_str(),
                            static_cast<unsigned long>(settings.dirmode)));
}

void announce_archive_dir(const std::string& dir) {
  if (settings.progress == 0) return;
  std::printf("Creating directory \"%s\", mode %lo.\n", shown_path(dir).c_str(),
              static_cast<unsigned long>(settings.dirmode));
  std::fflush(stdout);
}

std::string path_in_dir(const std::string& dir, const std::string& name) {
  std::string path;
  path.reserve(dir.size() + 1 + name.size());
  path += dir;
  if (dir.empty() || dir.back() != '/') path += '/';
  path += name;
  return path;
}

std::optional<std::string> read_whole_file(const std::string& path) {
  open_file file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return std::nullopt;
  struct stat status;
  std::size_t hint = read_block;
  if (::fstat(file.fd, &status) == 0 && status.st_size > 0)
    hint = static_cast<std::size_t>(status.st_size) + 1;
  // Sized by the file's length, the text is filled by the first read and
  // the second finds the end in the spare byte: no copy as it grows.
  std::string text(hint, '\0');
  std::size_t filled = 0;
  while (true) {
    if (filled == text.size()) text.resize(filled + read_block);
    ssize_t got;
    do {
      got = ::read(file.fd, text.data() + filled, text.size() - filled);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return std::nullopt;
    if (got == 0) {
      text.resize(filled);
      return text;
    }
    filled += static_cast<std::size_t>(got);
  }
}
