#include "archive_dir/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include <cerrno>
#include <cstdio>

#include "settings/settings.h"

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
    fatal_error(format_text("Couldn't create archive directory \"%s\".", dir.c_str()));
  }
  if (settings.progress != 0 && announce) {
    std::printf("Creating directory \"%s\", mode %lo.\n", dir.c_str(),
                static_cast<unsigned long>(settings.dirmode));
    std::fflush(stdout);
  }
  // mkdir honours the umask; the archive's mode must not depend on it.
  if (::chmod(dir.c_str(), mode) != 0)
    fatal_error(format_text("Couldn't chmod \"%s\" to %lo.", dir.c_str(),
                            static_cast<unsigned long>(settings.dirmode)));
}

std::string path_in_dir(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}
