// The folder an update run is pointed at, checked before anything is
// written: a delivery into the wrong folder must fail, not build a second
// archive over someone else's files or over one volume of an archive.
#ifndef CORVANE_DRIVER_UPDATE_FOLDER_H
#define CORVANE_DRIVER_UPDATE_FOLDER_H

#include <string>

// Ends the run through fatal_error when `dir` is the folder of one volume
// of an archive (it holds a volume's table), naming the archive's folder
// above it, or when it holds files but no archive (no page, no state file
// of corvane's). A missing or empty folder passes and gives true: the run
// starts a new archive there. An archive, or a path that is no folder (the
// run fails on it later), gives false.
bool check_update_folder(const std::string& dir);

// True when `dir` holds an archive: a page or a state file of corvane's.
bool holds_archive(const std::string& dir);

// The folder above `dir`: "list/2017-11" -> "list", "2017-11/" -> ".",
// "/a" -> "/", "." -> "..".
std::string folder_above(const std::string& dir);

#endif
