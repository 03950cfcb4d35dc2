// Article pages: one page per message, "%.4d.html" of its number.
#ifndef CORVANE_PAGES_ARTICLE_WRITER_H
#define CORVANE_PAGES_ARTICLE_WRITER_H

#include <cstdint>
#include <string>
#include <string_view>

// Writes the pages of messages `first`, `first`+1, ... up to the last
// message of the store into `dir`. An existing page is left alone unless
// `overwrite` is non-zero. With `overwrite` 0, store.last_message_number
// ends as the last number found.
void write_articles(const std::string& dir, const std::string& label, int overwrite,
                    std::int32_t first);

// The file name of article page n: "%.4d.html", e.g. 7 -> "0007.html".
std::string page_name(std::int32_t n);

// Appends one comment line "<!-- key=\"value\" -->\n" to `out`.
void write_comment(std::string& out, std::string_view key, std::string_view value);

// Appends the closing lines of an index page to `out`.
void write_footer(std::string& out);

#endif
