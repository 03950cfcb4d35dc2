// Publishing a file so that no reader ever sees it half-written.
//
// The text goes first into a file without a name in the target's directory
// (O_TMPFILE) and gets its name only once it is complete:
//  - a new file is linked to its name directly, which never replaces a file
//    that appeared in the meantime;
//  - an existing file (overwrite, patches, indexes) is replaced by linking
//    the new text to a temporary name and renaming that over it, so a
//    reader sees the old text or the new one, never a mix.
// Where the file system offers no unnamed files, the text is written to a
// temporary name ".corvane-..." in the same directory and renamed.
// During a fresh build (fresh_build.h) nobody reads the folder yet, and a
// file is simply created under its name.
// A new file gets settings.filemode; a file that existed keeps its
// permission bits.
#ifndef CORVANE_ARCHIVE_DIR_OUTPUT_FILE_H
#define CORVANE_ARCHIVE_DIR_OUTPUT_FILE_H

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

// What the file system tells of a file, enough to notice that it changed:
// its size, modification time and inode, and its mode and owners (which
// decide whether it can still be read).
struct file_identity {
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;  // nanoseconds since the epoch
  std::uint64_t inode = 0;
  std::uint32_t mode = 0;
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;

  bool operator==(const file_identity&) const = default;
};

// The identity of a file from its status.
file_identity identity_of(const struct stat& status);

// A file on its way to `path`, written in any number of parts and then
// published whole. Dropped unpublished, it leaves nothing behind (unless
// the process is killed while a temporary name exists, see above).
class output_file {
 public:
  // Opens the unnamed (or temporarily named) file in the directory of
  // `path`. Ends the run with "Couldn't write \"%s\"." when it cannot.
  explicit output_file(std::string path);
  ~output_file();
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  // Appends `text` to the file. A write error ends the run with
  // "Couldn't write \"%s\"." and leaves any earlier file at the path as it was.
  void write(std::string_view text);

  // Appends `text` as write() does, but a write error only stops further
  // writing: publish() ends the run for it. Files written side by side by
  // several threads so fail in the order they are published.
  void write_noting_failure(std::string_view text);

  // Gives the file its name. Ends the run with "Couldn't write \"%s\"."
  // when it cannot, or "Couldn't chmod \"%s\" to %o." when the permission
  // bits cannot be set; any earlier file at the path then stays untouched.
  // Gives the identity of the published file (as it was before its name
  // was given, which does not change it).
  // REQUIRES: called at most once.
  file_identity publish();

  const std::string& path() const { return path_; }

 private:
  // Creates the file under its own name (fresh builds); false when a file
  // is there already.
  bool open_named();
  // Gives the open file settings.filemode where the umask took bits away.
  void set_mode();
  [[noreturn]] void fail_write();
  [[noreturn]] void fail_chmod(unsigned long mode);
  // Links the unnamed file to a fresh temporary name; false on failure.
  bool link_to_temp_name();
  // Renames the temporary name over the path, keeping the permission bits
  // of a regular file that is there.
  void replace_by_rename();
  void discard();
  // Takes the identity of the open file, which publishing keeps.
  void note_identity(int fd);

  std::string path_;
  std::string directory_;
  std::string temp_;  // the temporary name while one exists
  int fd_ = -1;
  bool unnamed_ = false;
  bool named_ = false;  // created under its own name, published by closing it
  bool write_failed_ = false;  // a write_noting_failure() failed
  file_identity identity_;
};

// Writes `contents` as the whole file at `path`, as output_file does, and
// gives the identity of the file published.
file_identity publish_file(const std::string& path, std::string_view contents);

// A file written by a thread that may not end the run itself: the identity
// of the file, or the message the run is to end with.
struct new_file_outcome {
  file_identity identity;
  std::string failure;  // empty when the file was written
};

// A file created under its own name during a fresh build and not yet
// written: its open descriptor, which it closes unless fill_new_file takes
// it, or the message the run is to end with.
class new_file {
 public:
  new_file() = default;
  ~new_file();
  new_file(new_file&& other) noexcept;
  new_file& operator=(new_file&& other) noexcept;

  // Creates `path` with the permission bits of settings.filemode; a file
  // already there is a failure.
  // REQUIRES: building_fresh(): nobody reads the folder yet.
  static new_file create(const std::string& path);

  bool created() const { return fd_ >= 0; }
  // Gives up the descriptor to the caller, who closes it.
  int release();
  const std::string& path() const { return path_; }
  const std::string& failure() const { return failure_; }

 private:
  int fd_ = -1;
  std::string path_;
  std::string failure_;
};

// Writes `contents` into `file`, just created, gives it settings.filemode
// and closes it. Gives the file's identity, or the message output_file
// would end the run with: for a file that could not be created (one
// already there included), or for one that could not be written, which is
// removed.
new_file_outcome fill_new_file(new_file file, std::string_view contents);

// Creates `path` under its own name with `contents` and settings.filemode,
// as output_file does during a fresh build: fill_new_file of
// new_file::create(path).
// REQUIRES: building_fresh(): nobody reads the folder yet.
new_file_outcome write_new_file(const std::string& path, std::string_view contents);

#endif
