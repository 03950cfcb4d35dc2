/*
 * Names, finds and deletes folders made beside an archive, using the process number at the end of
 * a name to tell whether its maker still runs.
 */
#include "archive_dir/leftover_folders.h"

#include <ftw.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "archive_dir/files.h"

namespace {

constexpr int open_descriptors = 32;

// Depth-first order empties a folder before its own turn comes. Returning 0 keeps the walk going
// past an entry that cannot be removed.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  return 0;
}

// The number after the mark in `name` when `name` is a folder made for
// `base` with `mark`; 0 otherwise.
long maker_of(std::string_view name, const std::string& base, std::string_view mark) {
  std::string prefix = "." + base + std::string(mark);
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return 0;
  long pid = 0;
  for (char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9' || pid > 1'000'000'000) return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

}  // namespace

void remove_tree(const std::string& path) {
  ::nftw(path.c_str(), remove_entry, open_descriptors, FTW_DEPTH | FTW_PHYS);
}

std::string own_folder_beside(const std::string& prefix, const std::string& base,
                              std::string_view mark) {
  return prefix + "." + base + std::string(mark) + std::to_string(::getpid());
}

void remove_abandoned(const std::string& prefix, const std::string& base, std::string_view mark) {
  for (const std::string& name : directory_names(prefix.empty() ? "." : prefix)) {
    long pid = maker_of(name, base, mark);
    // Signal 0 only probes. A failure with EPERM means the process exists under another user, so
    // only ESRCH counts as gone.
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      remove_tree(prefix + name);
  }
}
