#include "archive_dir/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "archive_dir/fresh_build.h"
#include "archive_dir/shown_path.h"
#include "settings/settings.h"

namespace {

constexpr std::size_t copy_block = std::size_t{1} << 16;
constexpr int max_temp_name_tries = 100;

// Whether unnamed files can be used at all in this process: cleared for
// good once a file system refused them, so that later files do not ask
// again. (A run writes into one directory.)
bool unnamed_files_usable = true;
// Whether linkat() accepts a bare descriptor (AT_EMPTY_PATH needs a
// capability on many kernels); else the descriptor's /proc link is used.
bool empty_path_links = true;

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
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool refused_by_file_system(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Gives the unnamed file `fd` the name `target`; fails with EEXIST when
// something is there already.
bool link_unnamed(int fd, const std::string& target) {
  if (empty_path_links) {
    if (::linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT && errno != EPERM) return false;
  }
  char proc_path[40];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, proc_path, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
  empty_path_links = false;
  return true;
}

// A temporary name in `directory` that no file of this process has had.
std::string temp_name(const std::string& directory) {
  static unsigned counter = 0;
  char name[64];
  std::snprintf(name, sizeof name, "/.corvane-%ld-%u", static_cast<long>(::getpid()), counter++);
  return directory + name;
}

std::string write_failure_text(const std::string& path) {
  return format_text("Couldn't write \"%s\".", shown_path(path).c_str());
}

std::string chmod_failure_text(const std::string& path, unsigned long mode) {
  return format_text("Couldn't chmod \"%s\" to %lo.", shown_path(path).c_str(), mode);
}

// Creates `path` for writing with the permission bits a new file is to
// have; -1 when it cannot, or when a file is there already (EEXIST).
int create_named(const std::string& path) {
  mode_t mode = static_cast<mode_t>(settings.filemode) & 0777;
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

// Whether the file of `identity` lacks permission bits settings.filemode
// gives (the umask took them away at its creation).
bool needs_mode(const file_identity& identity) {
  return (identity.mode & 07777) != static_cast<unsigned long>(settings.filemode);
}

// `identity` with the permission bits of settings.filemode, once set.
void note_filemode(file_identity& identity) {
  identity.mode = (identity.mode & ~07777u) | static_cast<std::uint32_t>(settings.filemode);
}

// Copies the whole of `from` into `to`; false on a read or write error.
bool copy_file(int from, int to) {
  char buffer[copy_block];
  for (off_t offset = 0;;) {
    ssize_t got = ::pread(from, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!write_all(to, std::string_view(buffer, static_cast<std::size_t>(got)))) return false;
    offset += got;
  }
}

}  // namespace

file_identity identity_of(const struct stat& status) {
  constexpr std::int64_t ns_per_second = 1'000'000'000;
  file_identity identity;
  identity.size = static_cast<std::uint64_t>(status.st_size);
  identity.mtime_ns = static_cast<std::int64_t>(status.st_mtim.tv_sec) * ns_per_second +
                      status.st_mtim.tv_nsec;
  identity.inode = static_cast<std::uint64_t>(status.st_ino);
  identity.mode = status.st_mode;
  identity.uid = status.st_uid;
  identity.gid = status.st_gid;
  return identity;
}

output_file::output_file(std::string path)
    : path_(std::move(path)), directory_(directory_of(path_)) {
  if (building_fresh() && open_named()) return;
  if (unnamed_files_usable) {
    // Made with the permission bits it is to have, a new file needs no
    // chmod later unless the umask takes some away (publish() sees that);
    // nobody can open it before it has a name.
    mode_t mode = static_cast<mode_t>(settings.filemode) & 0777;
    fd_ = ::open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      unnamed_ = true;
      return;
    }
    if (refused_by_file_system(errno)) unnamed_files_usable = false;
  }
  temp_ = directory_ + "/.corvane-XXXXXX";
  fd_ = ::mkstemp(temp_.data());
  if (fd_ < 0) {
    temp_.clear();
    fail_write();
  }
}

output_file::~output_file() { discard(); }

void output_file::write(std::string_view text) {
  if (!write_all(fd_, text)) fail_write();
}

void output_file::write_noting_failure(std::string_view text) {
  if (!write_failed_ && !write_all(fd_, text)) write_failed_ = true;
}

void output_file::note_identity(int fd) {
  struct stat status;
  identity_ = ::fstat(fd, &status) == 0 ? identity_of(status) : file_identity{};
}

bool output_file::open_named() {
  fd_ = create_named(path_);
  if (fd_ >= 0) {
    named_ = true;
    return true;
  }
  // A file this run wrote already is replaced the usual way.
  if (errno != EEXIST) fail_write();
  return false;
}

file_identity output_file::publish() {
  if (write_failed_) fail_write();
  note_identity(fd_);
  if (unnamed_ || named_) set_mode();
  if (named_) {
    named_ = false;
    if (::close(std::exchange(fd_, -1)) != 0) fail_write();
    return identity_;
  }
  if (unnamed_) {
    if (link_unnamed(fd_, path_)) {
      int fd = std::exchange(fd_, -1);
      if (::close(fd) != 0) fail_write();
      return identity_;
    }
    // An older file stands there (or appeared meanwhile): it is replaced
    // whole through a temporary name. Without any way to link the unnamed
    // file, its text is copied to a named one.
    if (errno != EEXIST && errno != ENOENT && errno != EPERM) fail_write();
    if (!link_to_temp_name()) fail_write();
  }
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) fail_write();
  replace_by_rename();
  return identity_;
}

void output_file::set_mode() {
  unsigned long mode = static_cast<unsigned long>(settings.filemode);
  if (!needs_mode(identity_)) return;
  if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) fail_chmod(mode);
  note_filemode(identity_);
}

bool output_file::link_to_temp_name() {
  for (int tries = 0; tries < max_temp_name_tries; ++tries) {
    std::string name = temp_name(directory_);
    if (link_unnamed(fd_, name)) {
      temp_ = std::move(name);
      return true;
    }
    if (errno == EEXIST) continue;
    // No link is possible: copy the text into a named temporary file.
    unnamed_files_usable = false;
    temp_ = directory_ + "/.corvane-XXXXXX";
    int copy = ::mkstemp(temp_.data());
    if (copy < 0) {
      temp_.clear();
      return false;
    }
    bool copied = copy_file(fd_, copy);
    if (copied) note_identity(copy);
    if (::close(copy) != 0 || !copied) return false;
    return true;
  }
  return false;
}

void output_file::replace_by_rename() {
  struct stat old_status;
  bool existed = ::stat(path_.c_str(), &old_status) == 0 && S_ISREG(old_status.st_mode);
  unsigned long mode =
      existed ? (old_status.st_mode & 07777) : static_cast<unsigned long>(settings.filemode);
  if (::chmod(temp_.c_str(), static_cast<mode_t>(mode)) != 0) fail_chmod(mode);
  if (::rename(temp_.c_str(), path_.c_str()) != 0) fail_write();
  temp_.clear();
}

void output_file::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (named_) {
    ::unlink(path_.c_str());
    named_ = false;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

void output_file::fail_write() {
  discard();
  fatal_error(write_failure_text(path_));
}

void output_file::fail_chmod(unsigned long mode) {
  discard();
  fatal_error(chmod_failure_text(path_, mode));
}

file_identity publish_file(const std::string& path, std::string_view contents) {
  output_file file(path);
  file.write(contents);
  return file.publish();
}

new_file::~new_file() {
  if (fd_ >= 0) ::close(fd_);
}

new_file::new_file(new_file&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      failure_(std::move(other.failure_)) {}

new_file& new_file::operator=(new_file&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    failure_ = std::move(other.failure_);
  }
  return *this;
}

new_file new_file::create(const std::string& path) {
  new_file file;
  file.path_ = path;
  file.fd_ = create_named(path);
  if (file.fd_ < 0) file.failure_ = write_failure_text(path);
  return file;
}

int new_file::release() { return std::exchange(fd_, -1); }

new_file_outcome fill_new_file(new_file file, std::string_view contents) {
  const std::string& path = file.path();
  new_file_outcome outcome;
  if (!file.created()) {
    outcome.failure = file.failure();
    return outcome;
  }
  int fd = file.release();
  struct stat status;
  bool written = write_all(fd, contents) && ::fstat(fd, &status) == 0;
  if (written) outcome.identity = identity_of(status);
  unsigned long mode = static_cast<unsigned long>(settings.filemode);
  if (written && needs_mode(outcome.identity)) {
    if (::fchmod(fd, static_cast<mode_t>(mode)) == 0)
      note_filemode(outcome.identity);
    else
      outcome.failure = chmod_failure_text(path, mode);
  }
  if ((::close(fd) != 0 || !written) && outcome.failure.empty())
    outcome.failure = write_failure_text(path);
  if (!outcome.failure.empty()) ::unlink(path.c_str());
  return outcome;
}

new_file_outcome write_new_file(const std::string& path, std::string_view contents) {
  return fill_new_file(new_file::create(path), contents);
}
