/*
 * Holds an flock on the archive directory itself, through a descriptor that stays open in the
 * returned value until unlock_archive closes it.
 */
#include "archive_dir/archive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "archive_dir/files.h"
#include "settings/settings.h"

archive_lock lock_archive(const std::string& dir) {
  make_archive_dir(dir);
  archive_lock lock;
  lock.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock.fd < 0) fatal_error(format_text("Couldn't lock archive directory \"%s\".", dir.c_str()));
  // A signal can interrupt the wait; only then is it tried again.
  while (::flock(lock.fd, LOCK_EX) != 0) {
    if (errno != EINTR)
      fatal_error(format_text("Couldn't lock archive directory \"%s\".", dir.c_str()));
  }
  return lock;
}

void unlock_archive(archive_lock& lock) {
  if (lock.fd < 0) return;
  ::flock(lock.fd, LOCK_UN);
  ::close(lock.fd);
  // Makes a second unlock do nothing.
  lock.fd = -1;
}
