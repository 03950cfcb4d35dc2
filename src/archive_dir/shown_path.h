// How paths are named in messages while an archive is built in a folder of
// its own (see fresh_build.h): by the archive's name, as the user gave it.
#ifndef CORVANE_ARCHIVE_DIR_SHOWN_PATH_H
#define CORVANE_ARCHIVE_DIR_SHOWN_PATH_H

#include <string>

// From now on paths inside `folder` are shown inside `archive` instead;
// `folder` empty ends that. Both are given without trailing slashes.
void show_folder_as(const std::string& folder, const std::string& archive);

// `path` as the user knows it: a path inside the folder set above is shown
// inside the archive; any other path is unchanged.
// Example: with "a/.b.corvane-new-7" shown as "a/b",
// "a/.b.corvane-new-7/0001.html" -> "a/b/0001.html".
std::string shown_path(const std::string& path);

#endif
