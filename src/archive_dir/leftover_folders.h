// Folders that a run makes beside an archive and removes when it is done
// (".NAME.corvane-new-PID" of a fresh build, ".NAME.corvane-batch-PID" of
// a batch), and those left behind by runs that were killed.
#ifndef CORVANE_ARCHIVE_DIR_LEFTOVER_FOLDERS_H
#define CORVANE_ARCHIVE_DIR_LEFTOVER_FOLDERS_H

#include <string>
#include <string_view>

// Removes `path` and everything in it, as far as it can.
void remove_tree(const std::string& path);

// The folder beside the archive named `base` inside `prefix` (empty or
// ending in "/") that this process makes with `mark`:
// prefix + "." + base + mark + PID.
std::string own_folder_beside(const std::string& prefix, const std::string& base,
                              std::string_view mark);

// Removes the folders of `base` with `mark` inside `prefix` whose
// process is gone.
void remove_abandoned(const std::string& prefix, const std::string& base, std::string_view mark);

#endif
