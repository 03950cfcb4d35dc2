/*
 * Mirrors an archive into a folder beside it, then swaps the two. begin_batch_stage records the
 * batch in `stage`, which mirror_entry and remove_stage_folder read because their callback
 * signatures leave no room for it. The runs then work in the returned folder until
 * publish_batch_stage exchanges it. There is one record, so one batch at a time.
 */
#include "archive_dir/batch_stage.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <string_view>

#include "archive_dir/files.h"
#include "archive_dir/leftover_folders.h"
#include "archive_dir/output_file.h"
#include "archive_dir/shown_path.h"
#include "settings/settings.h"

namespace {

constexpr std::string_view folder_mark = ".corvane-batch-";
constexpr std::string_view temporary_prefix = ".corvane-";
// Bounds the directories nftw holds open at once, not the depth it can walk.
constexpr int open_descriptors = 32;

struct batch_stage_state {
  // True while the folder is this batch's to remove.
  bool active = false;
  std::string archive;  // without trailing slashes
  std::string folder;
  std::vector<std::string> copied;
  bool failed = false;
};

batch_stage_state stage;

void remove_stage_folder() {
  if (stage.active) remove_tree(stage.folder);
}

bool is_temporary(const char* path, int base) {
  return std::string_view(path + base).starts_with(temporary_prefix);
}

// The copy of one file written in place: its bytes, its mode.
bool copy_file(const std::string& from, const std::string& to, mode_t mode) {
  std::optional<std::string> text = read_whole_file(from);
  if (!text) return false;
  int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
  if (fd < 0) return false;
  bool written = ::write(fd, text->data(), text->size()) == static_cast<ssize_t>(text->size());
  // fchmod stands first so that it runs even after a short write; it is needed because the umask
  // may have cut the mode given to open.
  written = ::fchmod(fd, mode & 07777) == 0 && written;
  return ::close(fd) == 0 && written;
}

// Mirrors one entry of the archive into the batch's folder.
int mirror_entry(const char* path, const struct stat* status, int kind, struct FTW* walk) {
  // With archive "/a/box", the path "/a/box/att/1" leaves "/att/1" to append to the batch's
  // folder. The archive itself leaves "", the folder begin_batch_stage has already made, hence no
  // mkdir at level 0.
  std::string_view inside = std::string_view(path).substr(stage.archive.size());
  if (walk->level > 0 && is_temporary(path, walk->base)) return kind == FTW_D ? FTW_SKIP_SUBTREE : 0;
  std::string target = stage.folder + std::string(inside);
  bool done = true;
  if (kind == FTW_D) {
    if (walk->level > 0) done = ::mkdir(target.c_str(), 0700) == 0;
    done = done && ::chmod(target.c_str(), status->st_mode & 07777) == 0;
  } else if (kind == FTW_SL) {
    char link[4096];
    ssize_t length = ::readlink(path, link, sizeof link);
    done = length >= 0 && ::symlink(std::string(link, static_cast<std::size_t>(length)).c_str(),
                                    target.c_str()) == 0;
  } else if (kind == FTW_F) {
    // Only names directly in the archive count; a file of the same name in a subfolder is linked.
    // Writing in place through a link would change the archive's file too.
    bool in_place = walk->level == 1 && std::find(stage.copied.begin(), stage.copied.end(),
                                                  path + walk->base) != stage.copied.end();
    done = in_place ? copy_file(path, target, status->st_mode) : ::link(path, target.c_str()) == 0;
  } else {
    done = false;
  }
  if (!done) {
    // The flag carries the failure to begin_batch_stage, which does not look at nftw's result.
    stage.failed = true;
    return FTW_STOP;
  }
  return 0;
}

}  // namespace

std::string begin_batch_stage(const std::string& dir, const std::vector<std::string>& copied) {
  // Trailing slashes go first, since lstat on "box/" would follow a link named box. A path of
  // slashes alone is kept as it is.
  std::size_t end = dir.find_last_not_of('/');
  std::string shown = end == std::string::npos ? dir : dir.substr(0, end + 1);
  // An archive reached through a symbolic link is exchanged where it lies;
  // the link stays as it is.
  std::string name = shown;
  struct stat status;
  if (::lstat(name.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    char* real = ::realpath(name.c_str(), nullptr);
    if (real != nullptr) name = real;
    std::free(real);
  }
  // "/a/box" splits into "/a/" and "box"; a bare "box" has an empty prefix.
  std::size_t slash = name.rfind('/');
  std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  std::string base = name.substr(prefix.size());
  remove_abandoned(prefix, base, folder_mark);
  stage = {true, name, own_folder_beside(prefix, base, folder_mark), copied, false};
  set_fatal_cleanup(remove_stage_folder);
  // A path ending in "." or ".." cannot be renamed, so it is refused before anything is made.
  bool made = base != "." && base != ".." && ::mkdir(stage.folder.c_str(), 0700) == 0;
  if (made)
    ::nftw(name.c_str(), mirror_entry, open_descriptors, FTW_PHYS | FTW_ACTIONRETVAL);
  if (!made || stage.failed) {
    // Without a folder of its own, the batch must not let the cleanup remove whatever stands at
    // that path.
    if (!made) stage.active = false;
    fatal_error(format_text(
        "Couldn't make the folder of a batch beside \"%s\"; the folder above the archive must be writable.",
        dir.c_str()));
  }
  show_folder_as(stage.folder, shown);
  return stage.folder;
}

void publish_batch_stage() {
  if (!stage.active) return;
  // Until this succeeds the cleanup stays set, so a failed exchange discards the batch's folder
  // and not the archive.
  if (::renameat2(AT_FDCWD, stage.folder.c_str(), AT_FDCWD, stage.archive.c_str(),
                  RENAME_EXCHANGE) != 0)
    fatal_error(format_text("Couldn't write \"%s\".", stage.archive.c_str()));
  show_folder_as("", "");
  set_fatal_cleanup(nullptr);
  // The folder now holds the archive as it was before the batch.
  remove_tree(stage.folder);
  stage.active = false;
}
