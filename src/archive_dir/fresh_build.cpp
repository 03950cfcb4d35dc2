#include "archive_dir/fresh_build.h"

#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "archive_dir/files.h"
#include "archive_dir/leftover_folders.h"
#include "archive_dir/shown_path.h"
#include "settings/settings.h"

namespace {

constexpr std::string_view folder_mark = ".corvane-new-";

// The build going on: the archive's name as given, the new folder in the
// same form (a trailing slash kept), and both without trailing slashes.
struct fresh_build_state {
  bool active = false;
  std::string archive;
  std::string folder;
  std::string archive_name;
  std::string folder_name;
};

fresh_build_state fresh;

// Removes the new folder of a run that ends on an error.
void remove_new_folder() {
  if (fresh.active) remove_tree(fresh.folder_name);
}

// True when `dir` is an empty folder of this user's on the file system of
// `parent`: replacing it loses nothing (it is no mount point, no link).
bool replaceable_empty_folder(const struct stat& status, const std::string& dir,
                              const std::string& parent) {
  struct stat parent_status;
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) return false;
  if (::stat(parent.c_str(), &parent_status) != 0 || parent_status.st_dev != status.st_dev)
    return false;
  return directory_names(dir).empty();
}

}  // namespace

std::string begin_fresh_build(const std::string& dir) {
  std::size_t end = dir.find_last_not_of('/');
  if (end == std::string::npos || fresh.active) return dir;
  std::string name = dir.substr(0, end + 1);
  std::size_t slash = name.rfind('/');
  std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  std::string base = name.substr(prefix.size());
  if (base == "." || base == "..") return dir;
  std::string parent = prefix.empty() ? "." : prefix;
  if (!is_directory(parent)) return dir;

  struct stat status;
  bool absent = ::lstat(name.c_str(), &status) != 0 && errno == ENOENT;
  if (!absent && !replaceable_empty_folder(status, name, parent)) return dir;
  remove_abandoned(prefix, base, folder_mark);
  std::string folder_name = own_folder_beside(prefix, base, folder_mark);
  if (!absent) {
    // The folder stands in for the empty one with its permission bits.
    if (::mkdir(folder_name.c_str(), 0700) != 0 ||
        ::chmod(folder_name.c_str(), status.st_mode & 07777) != 0) {
      ::rmdir(folder_name.c_str());
      return dir;
    }
  }
  fresh = {true, dir, folder_name + dir.substr(end + 1), name, folder_name};
  show_folder_as(folder_name, name);
  set_fatal_cleanup(remove_new_folder);
  return fresh.folder;
}

bool building_fresh() { return fresh.active; }

void finish_fresh_build() {
  if (!fresh.active) return;
  if (::rename(fresh.folder_name.c_str(), fresh.archive_name.c_str()) != 0)
    fatal_error(format_text("Couldn't write \"%s\".", fresh.archive.c_str()));
  fresh.active = false;
  set_fatal_cleanup(nullptr);
  show_folder_as("", "");
}
