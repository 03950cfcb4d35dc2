// Building a new archive out of sight and publishing it with one rename.
//
// When a normal run finds no archive where it is to write one (the folder
// does not exist, or is an empty folder of this user's on the same file
// system as its parent), it builds the whole archive in a new folder beside
// it, named ".NAME.corvane-new-PID", and renames that folder to NAME once
// everything is written. Readers see no archive or the complete one, never
// a part; a run that dies leaves the place as it was. Inside the new folder
// files are created with their own names at once: nobody reads them before
// the rename, so the unnamed-file dance of output_file is not needed there.
//
// Folders left behind by runs that were killed are removed by the next run
// that builds beside them, once the process that made them is gone.
#ifndef CORVANE_ARCHIVE_DIR_FRESH_BUILD_H
#define CORVANE_ARCHIVE_DIR_FRESH_BUILD_H

#include <string>

// Starts a fresh build of the archive `dir` when the place allows it (see
// above) and gives the folder the run is to write into: the new folder, or
// `dir` itself when the archive is built in place. An empty folder that is
// replaced lends its permission bits to the new one, which then exists
// already (so no "Creating directory" line is printed for it).
std::string begin_fresh_build(const std::string& dir);

// True while a fresh build is going on.
bool building_fresh();

// Renames the new folder to the archive's name and ends the fresh build; does
// nothing when none is going on. Ends the run with "Couldn't write \"%s\"."
// (naming the archive) when the rename fails, removing the new folder.
void finish_fresh_build();

#endif
