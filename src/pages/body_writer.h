// Rendering a message body as the middle of its article page.
#ifndef CORVANE_PAGES_BODY_WRITER_H
#define CORVANE_PAGES_BODY_WRITER_H

#include <cstddef>
#include <string>
#include <string_view>

#include "store/body.h"

// Appends the body part of a page to `out`: "<hr>\n", the comment
// body="start", the lines, the comment body="end", "<hr>\n".
// settings.showhtml chooses the rendering: on, one line per line ending in
// "<br>\n", blank lines as "<p>\n", quoted lines in italics, the signature
// preformatted; off, everything in one "<pre>" block. With settings.theme
// 1 the blocks of the kept header lines and of the signature carry the
// classes "headers" and "signature", and a quoted line the classes
// "quote qN", N its quote_level (at most max_quote_bars). settings.showheaders
// shows or hides the kept header lines (those before the first blank line).
// Lines go through convert_line with `msgid` and `subject`; a passage from a
// line beginning "<html>" or "<HTML>" to one beginning "</html>" or
// "</HTML>" goes through filter_html_passage instead, as a whole. Only the
// first piece of a line (starts_line) opens or closes a passage or is a
// signature separator; later pieces of an over-long line are plain text.
void write_body(std::string& out, const message_body& body, std::string_view msgid,
                std::string_view subject);

// The state of one body as its parts are written: write_body feeds it the
// lines of a message; modern mail feeds it decoded lines and, between them,
// markup of its own (filtered HTML parts, the list of attachments).
class body_renderer {
 public:
  // Renders into `out` as settings.showhtml and settings.showheaders say;
  // `msgid` and `subject` go to convert_line for the mail links.
  body_renderer(std::string& out, std::string_view msgid, std::string_view subject);

  // Writes "<hr>\n", the comment body="start" and the opening block.
  void begin();
  // Renders one line as write_body renders the lines of a body.
  void line(body_line piece);
  // Writes `html` as it is, outside any preformatted block; an HTML passage
  // or signature still open is closed first.
  void markup(std::string_view html);
  // Closes what is open and writes the comment body="end" and "<hr>\n".
  void end();

 private:
  void html_line(std::string_view line, bool starts_line);
  // A line of the preformatted block (settings.showhtml off).
  void preformatted_line(std::string_view line);
  void write_passage();
  // Appends the line as convert_line gives it.
  void append_converted(std::string_view line);

  std::string& out_;
  std::string_view msgid_;
  std::string_view subject_;
  bool show_html_;
  bool show_headers_;
  bool themed_;  // settings.theme 1: blocks and quotes carry classes
  bool in_header_ = true;
  bool at_start_ = true;
  bool in_html_ = false;
  bool in_signature_ = false;
  std::string passage_;  // the lines of the open HTML passage
};

// The text of `line` up to its first newline, at most 999 characters.
std::string_view line_without_newline(std::string_view line);

// True when the first character of `line` that is not white space is "|",
// "]" or ">"; false for an empty line or one of white space only.
bool is_quoted_line(std::string_view line);

// The quote bars a themed page shows at most; deeper quotes show as many.
constexpr std::size_t max_quote_bars = 6;

// The number of quote characters ("|", "]" or ">") at the start of
// `line`, white space between them skipped. Examples: "> > a" -> 2,
// ">>a > b" -> 2, "a > b" -> 0.
std::size_t quote_level(std::string_view line);

#endif
