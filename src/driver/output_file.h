// Publishing a page so that no reader ever sees it half-written.
#ifndef CORVANE_DRIVER_OUTPUT_FILE_H
#define CORVANE_DRIVER_OUTPUT_FILE_H

#include <string>
#include <string_view>

// Writes `contents` to a temporary file in the directory of `path` and,
// after a clean write and close, renames it over `path`. A file that existed
// keeps its permission bits; a new one gets settings.filemode. On a write
// or close error the temporary file is removed, any earlier file at `path`
// stays untouched, and the run ends with "Couldn't write \"%s\"."; a failed
// chmod ends it with "Couldn't chmod \"%s\" to %o.".
void publish_file(const std::string& path, std::string_view contents);

#endif
