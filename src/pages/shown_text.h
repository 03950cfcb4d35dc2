// The text of a message body as its page shows it to a reader, without
// markup: what the search index and the feed summaries are made of.
#ifndef CORVANE_PAGES_SHOWN_TEXT_H
#define CORVANE_PAGES_SHOWN_TEXT_H

#include <functional>
#include <string_view>

#include "mime/mime_body.h"
#include "store/store.h"

// One line of shown text: the line without its newline, and whether the
// page shows it as quoted (its first character that is not white space is
// ">", "|" or "]").
using shown_line_hook = std::function<void(std::string_view text, bool quoted)>;

// Calls `line` for every line of the body of `message` that carries text,
// in order. The kept header lines (those before the first blank line) come
// only when `with_headers` is true; blank lines never come. In a passage
// from a line beginning "<html>" to one beginning "</html>" (either case)
// the markup between "<" and ">" is left out, also across lines, with the
// content of the elements the page drops with theirs (drops_with_content:
// style, script, ...), and no line is quoted. While settings.mime is on, the lines are those of the
// decoded text and HTML sections (markup left out), after the decoded
// header lines the page shows (header_lines) when `with_headers`. With settings.hideaddresses on, every line has its addresses
// hidden (hide_addresses), as its page shows it.
void for_each_shown_line(const message_entry& message, bool with_headers,
                         const shown_line_hook& line);

// The same for a modern message already read (read_mime_body), as while
// settings.mime is on, without reading it again.
void for_each_shown_line(const mime_body& body, bool with_headers, const shown_line_hook& line);

#endif
