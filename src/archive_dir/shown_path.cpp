/*
 * Swaps the leading folder of a path using one process-wide pair of names.
 */
#include "archive_dir/shown_path.h"

#include <string_view>

namespace {

std::string shown_folder;
std::string shown_archive;

}  // namespace

void show_folder_as(const std::string& folder, const std::string& archive) {
  shown_folder = folder;
  shown_archive = archive;
}

std::string shown_path(const std::string& path) {
  if (shown_folder.empty() || !path.starts_with(shown_folder)) return path;
  std::string_view rest = std::string_view(path).substr(shown_folder.size());
  // With folder "a/b", the path "a/bc" leaves "c": a sibling, not something inside, so it stays
  // unchanged.
  if (!rest.empty() && rest.front() != '/') return path;
  return shown_archive + std::string(rest);
}
