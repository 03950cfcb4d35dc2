#include "pages/shown_text.h"

#include <string>

#include "mailbox/body_reread.h"
#include "mime/mime_body.h"
#include "page_format/address_hiding.h"
#include "pages/body_writer.h"
#include "pages/mime_page_body.h"
#include "settings/settings.h"

namespace {

bool is_blank(std::string_view line) { return line.empty() || line.front() == '\n'; }

bool opens_html(std::string_view line) {
  return line.starts_with("<html>") || line.starts_with("<HTML>");
}

bool closes_html(std::string_view line) {
  return line.starts_with("</html>") || line.starts_with("</HTML>");
}

// Leaves out the markup of an HTML passage line; `in_tag` carries a tag
// that goes on past the end of the line.
std::string without_markup(std::string_view line, bool& in_tag) {
  std::string text;
  for (char c : line) {
    if (in_tag) {
      in_tag = c != '>';
    } else if (c == '<') {
      in_tag = true;
    } else {
      text += c;
    }
  }
  return text;
}

// The first line of `text` without its newline, taken off `text`.
std::string_view take_line(std::string_view& text) {
  std::size_t end = text.find('\n');
  std::string_view piece = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  return piece;
}

// The lines of `text` that are not blank, and whether each is quoted.
void for_each_text_line(std::string_view text, const shown_line_hook& line) {
  while (!text.empty()) {
    std::string_view piece = take_line(text);
    if (!is_blank(piece)) line(piece, is_quoted_line(piece));
  }
}

// The decoded header lines the page shows (with `with_headers`), then the
// sections of a modern message: text lines as they stand, HTML with its
// markup left out. Nothing is saved, so attachments cost no copy.
void for_each_mime_line(const message_entry& message, bool with_headers,
                        const shown_line_hook& line) {
  mime_body body = read_mime_body(body_of(message).text, message.number, 0);
  if (with_headers) for_each_text_line(header_lines(body.headers), line);
  for (const mime_section& section : body.sections) {
    if (section.kind == section_kind::text) {
      for_each_text_line(section.text, line);
      continue;
    }
    bool in_tag = false;
    std::string_view text = section.text;
    while (!text.empty()) {
      std::string plain = without_markup(take_line(text), in_tag);
      if (!is_blank(plain)) line(plain, false);
    }
  }
}

// The lines of the body as they stand in the message.
void for_each_line(const message_entry& message, bool with_headers, const shown_line_hook& line) {
  if (settings.mime != 0) {
    for_each_mime_line(message, with_headers, line);
    return;
  }
  const message_body& body = body_of(message);
  bool in_header = true;
  bool in_html = false;
  bool in_tag = false;
  for (body_line piece : body) {
    std::string_view text = piece.text;
    if (in_header && text.starts_with("\n")) in_header = false;
    if (in_header && !with_headers) continue;
    if (piece.starts_line && opens_html(text)) in_html = true;
    if (in_html) {
      bool closing = piece.starts_line && closes_html(text);
      std::string plain = without_markup(line_without_newline(text), in_tag);
      if (!is_blank(plain)) line(plain, false);
      if (closing) in_html = in_tag = false;
      continue;
    }
    if (is_blank(text)) continue;
    line(line_without_newline(text), is_quoted_line(text));
  }
}

}  // namespace

void for_each_shown_line(const message_entry& message, bool with_headers,
                         const shown_line_hook& line) {
  if (settings.hideaddresses != 0) {
    // The lines as the page shows them: with their addresses hidden.
    for_each_line(message, with_headers, [&line](std::string_view text, bool quoted) {
      if (holds_address(text))
        line(hide_addresses(text), quoted);
      else
        line(text, quoted);
    });
    return;
  }
  for_each_line(message, with_headers, line);
}
