#include "archive_dir/archive_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "settings/settings.h"
#include "support/temp_dir.h"

namespace {

ino_t inode_of_fd(int fd) {
  struct stat status;
  return ::fstat(fd, &status) == 0 ? status.st_ino : 0;
}

ino_t inode_of(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

}  // namespace

// A run that waits for the lock while a batch puts a new folder in the
// archive's place ends up holding the lock of the folder that is there
// now, not of the one it opened first.
TEST(ArchiveLock, AWaitingRunLocksTheFolderThatTookTheArchivesPlace) {
  reset_settings();
  settings.progress = 0;
  scoped_temp_dir work;
  std::string archive = work.file("archive"), stage = work.file("stage");
  ASSERT_EQ(::mkdir(archive.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(stage.c_str(), 0755), 0);
  ino_t new_folder = inode_of(stage);
  archive_lock batch = lock_archive(archive);
  archive_lock waiting;
  std::thread delivery([&] { waiting = lock_archive(archive); });
  // Time for the delivery to open the old folder and wait on its lock
  // (were it slower, it would open the new folder: the same outcome).
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(::renameat2(AT_FDCWD, stage.c_str(), AT_FDCWD, archive.c_str(), RENAME_EXCHANGE), 0);
  unlock_archive(batch);
  delivery.join();
  EXPECT_EQ(inode_of_fd(waiting.fd), new_folder);
  EXPECT_EQ(inode_of(archive), new_folder);
  unlock_archive(waiting);
}

// The work set to be done before a lock is let go runs at each release.
TEST(ArchiveLock, WorkBeforeUnlockRunsWhileTheLockIsHeld) {
  reset_settings();
  scoped_temp_dir work;
  static int released = 0;
  released = 0;
  set_before_unlock([] { ++released; });
  archive_lock lock = lock_archive(work.path());
  unlock_archive(lock);
  unlock_archive(lock);
  set_before_unlock(nullptr);
  archive_lock again = lock_archive(work.path());
  unlock_archive(again);
  EXPECT_EQ(released, 1);
}
