// Rendering a message body as the middle of its article page.
#ifndef CORVANE_PAGES_BODY_WRITER_H
#define CORVANE_PAGES_BODY_WRITER_H

#include <string>
#include <string_view>

#include "store/body.h"

// Appends the body part of a page to `out`: "<hr>\n", the comment
// body="start", the lines, the comment body="end", "<hr>\n".
// settings.showhtml chooses the rendering: on, one line per line ending in
// "<br>\n", blank lines as "<p>\n", quoted lines in italics, the signature
// preformatted; off, everything in one "<pre>" block. settings.showheaders
// shows or hides the kept header lines (those before the first blank line).
// Lines go through convert_line with `msgid` and `subject`; a passage from a
// line beginning "<html>" or "<HTML>" to one beginning "</html>" or
// "</HTML>" goes through filter_html_passage instead, as a whole. Only the
// first piece of a line (starts_line) opens or closes a passage or is a
// signature separator; later pieces of an over-long line are plain text.
void write_body(std::string& out, const message_body& body, std::string_view msgid,
                std::string_view subject);

// The text of `line` up to its first newline, at most 999 characters.
std::string_view line_without_newline(std::string_view line);

// True when the first character of `line` that is not white space is "|",
// "]" or ">"; false for an empty line or one of white space only.
bool is_quoted_line(std::string_view line);

#endif
