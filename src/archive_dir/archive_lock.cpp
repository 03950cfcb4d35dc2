/*
 * Serialises runs on an archive with flock on the directory itself, so no lock file is needed.
 * lock_archive returns only when the locked folder is the one at the path; its result goes to
 * unlock_archive.
 */
#include "archive_dir/archive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "archive_dir/files.h"
#include "settings/settings.h"

namespace {

void (*before_unlock)() = nullptr;

// Whether the folder open as `fd` is still the one at `dir`.
bool still_at(int fd, const std::string& dir) {
  // Device and inode together identify a folder; a path that has vanished counts as changed, and
  // the caller opens it again.
  struct stat held, there;
  return ::fstat(fd, &held) == 0 && ::stat(dir.c_str(), &there) == 0 &&
         held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

}  // namespace

archive_lock lock_archive(const std::string& dir) {
  make_archive_dir(dir);
  archive_lock lock;
  for (;;) {
    lock.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock.fd < 0)
      fatal_error(format_text("Couldn't lock archive directory \"%s\".", dir.c_str()));
    // A signal can interrupt the wait, which then simply resumes.
    while (::flock(lock.fd, LOCK_EX) != 0) {
      if (errno != EINTR)
        fatal_error(format_text("Couldn't lock archive directory \"%s\".", dir.c_str()));
    }
    if (still_at(lock.fd, dir)) return lock;
    ::close(lock.fd);
  }
}

void set_before_unlock(void (*work)()) { before_unlock = work; }

void unlock_archive(archive_lock& lock) {
  // Releasing twice is harmless, as the first release sets fd to -1.
  if (lock.fd < 0) return;
  if (before_unlock != nullptr) before_unlock();
  ::flock(lock.fd, LOCK_UN);
  ::close(lock.fd);
  lock.fd = -1;
}
