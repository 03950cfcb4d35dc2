// The names of the article pages in the archive directory.
#ifndef CORVANE_ARCHIVE_DIR_PAGE_NAMES_H
#define CORVANE_ARCHIVE_DIR_PAGE_NAMES_H

#include <cstdint>
#include <string>

// The file name of article page n: "%.4d.html", e.g. 7 -> "0007.html",
// 12345 -> "12345.html".
std::string page_name(std::int32_t n);

#endif
