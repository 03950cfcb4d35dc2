// The values of the header comments of an article page.
#ifndef CORVANE_UPDATE_COMMENT_VALUES_H
#define CORVANE_UPDATE_COMMENT_VALUES_H

#include <string>
#include <string_view>

// The text of a comment line between its first and last double quote;
// empty without a quote; the rest of the line, line end included, with
// exactly one. Example: `<!-- name="Al "Bo" Cy" -->` -> `Al "Bo" Cy`.
// A view into `line`.
std::string_view comment_value(std::string_view line);

#endif
