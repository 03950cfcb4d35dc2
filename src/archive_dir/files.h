// File tests and the output directory.
#ifndef CORVANE_ARCHIVE_DIR_FILES_H
#define CORVANE_ARCHIVE_DIR_FILES_H

#include <optional>
#include <string>
#include <vector>

// True when `path` names a directory (following links); false when its
// status cannot be read.
bool is_directory(const std::string& path);

// True when `path` names a regular file (following links); false when its
// status cannot be read.
bool is_regular_file(const std::string& path);

// The names of the entries of directory `dir` ("." and ".." left out),
// sorted bytewise; empty when it cannot be read.
std::vector<std::string> directory_names(const std::string& dir);

// Creates the output directory with settings.dirmode unless it is already
// a directory; sets the bits explicitly so the umask does not matter.
// Prints "Creating directory ..." when progress is on. Ends the run with
// "Couldn't create archive directory \"%s\"." or "Couldn't chmod \"%s\" to %o.".
// With `announce` false nothing is printed (the folders of volumes).
void make_archive_dir(const std::string& dir, bool announce = true);

// Prints the "Creating directory ..." line of make_archive_dir for `dir`
// when progress is on: for a folder made without it, at the point of the
// run's output where it belongs.
void announce_archive_dir(const std::string& dir);

// `dir` joined with `name`, with a "/" between them unless `dir` ends in one.
std::string path_in_dir(const std::string& dir, const std::string& name);

// The whole text of the file at `path`, or nullopt when it cannot be opened
// or read.
std::optional<std::string> read_whole_file(const std::string& path);

#endif
