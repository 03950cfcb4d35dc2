/*
 * Decides from the names in a folder alone whether an update run may write there. The table of a
 * volume ends the run, and folder_above works out the folder that the message names instead. A
 * page or state file marks an existing archive, while files of other kinds without one end the run
 * as well.
 */
#include "driver/update_folder.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "archive_dir/files.h"
#include "archive_dir/settings_state.h"
#include "settings/settings.h"
#include "update/header_state.h"
#include "volumes/volume_catalog.h"

namespace {

// The fewest digits of a page's number ("0000.html").
constexpr std::size_t page_number_digits = 4;

// Files an interrupted run of corvane may leave in a folder it was writing.
constexpr std::string_view temporary_prefix = ".corvane-";

bool is_page_name(std::string_view name) {
  constexpr std::string_view suffix = ".html";
  if (!name.ends_with(suffix)) return false;
  std::string_view number = name.substr(0, name.size() - suffix.size());
  // The length test also keeps out a bare ".html", whose empty number would pass all_of. So
  // "0012.html" and "12345.html" are pages, "123.html" and "date.html" are not.
  return number.size() >= page_number_digits &&
         std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_archive_file(const std::string& name) {
  return is_page_name(name) || name == header_state_name || name == volume_catalog_name ||
         name == settings_state_name;
}

}  // namespace

std::string folder_above(const std::string& dir) {
  std::string path = dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::size_t slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  // Cutting the last part off "list/.." would give "list", which is not the folder above it, so
  // the path is extended to "list/../..".
  if (last == "." || last == "..") return path + "/..";
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool holds_archive(const std::string& dir) {
  std::vector<std::string> names = directory_names(dir);
  return std::any_of(names.begin(), names.end(), is_archive_file);
}

bool check_update_folder(const std::string& dir) {
  if (!is_directory(dir)) return ::access(dir.c_str(), F_OK) != 0;
  std::vector<std::string> names = directory_names(dir);
  // Tested before the loop, which would count a volume's date.html and other indexes as foreign
  // and give the less helpful message.
  if (std::find(names.begin(), names.end(), volume_table_name) != names.end())
    fatal_error(format_text("Folder \"%s\" is one volume of the archive in \"%s\"; deliver into "
                            "that folder instead.",
                            dir.c_str(), folder_above(dir).c_str()));
  // The error waits for the end of the loop, because an archive file may follow a foreign one and
  // settles the matter.
  bool foreign = false;
  for (const std::string& name : names) {
    if (is_archive_file(name)) return false;
    if (!name.starts_with(temporary_prefix)) foreign = true;
  }
  if (foreign)
    fatal_error(format_text("Folder \"%s\" holds files but no archive (no pages, no state); give "
                            "the folder of the archive, or an empty one for a new archive.",
                            dir.c_str()));
  return true;
}
