// The archive's stylesheet, corvane.css, which every themed page links.
// Its text is the file corvane.css beside this header, built into the
// program; the copy in an archive belongs to the archive's owner, who may
// edit it.
#ifndef CORVANE_PAGE_FORMAT_STYLESHEET_H
#define CORVANE_PAGE_FORMAT_STYLESHEET_H

#include <string>
#include <string_view>

// The text of the stylesheet as the program writes it.
std::string_view stylesheet();

// Writes the stylesheet into `dir` as stylesheet_file when no file of
// that name is there, or when `overwrite` is non-zero (followed, while
// settings.threadpages is on, by the rules of the thread pages,
// thread_pages.css beside it); an edited copy
// stays otherwise. Ends the run with "Couldn't write \"%s\"." when it
// cannot be written. REQUIRES: `dir` exists.
void write_stylesheet(const std::string& dir, int overwrite);

#endif
