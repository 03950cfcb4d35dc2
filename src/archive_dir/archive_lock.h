// The lock that keeps two update runs on one archive apart.
#ifndef CORVANE_ARCHIVE_DIR_ARCHIVE_LOCK_H
#define CORVANE_ARCHIVE_DIR_ARCHIVE_LOCK_H

#include <string>

struct archive_lock {
  int fd = -1;  // -1: nothing held
};

// Takes an exclusive lock on the archive directory, waiting for another
// run that holds it. When the folder at `dir` was replaced while the run
// waited (a batch publishes a new folder in its place), the lock is taken
// again on the folder now there. A missing directory is made first by make_archive_dir
// (so its "Creating directory" line comes before the reading). Leaves
// nothing behind on disk.
archive_lock lock_archive(const std::string& dir);

// Releases the lock, after the work set by set_before_unlock.
void unlock_archive(archive_lock& lock);

// Sets what is done each time before a lock is released (nullptr:
// nothing): what a run writes last, while no other run can.
void set_before_unlock(void (*work)());

#endif
