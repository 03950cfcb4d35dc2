#include "pages/shown_text.h"

#include <string>

#include "pages/body_writer.h"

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

}  // namespace

void for_each_shown_line(const message_body& body, bool with_headers,
                         const shown_line_hook& line) {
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
