#include "pages/shown_text.h"

#include <cctype>
#include <string>

#include "mailbox/body_reread.h"
#include "mime/mime_body.h"
#include "page_format/address_hiding.h"
#include "pages/body_writer.h"
#include "pages/html_filter.h"
#include "pages/mime_page_body.h"
#include "settings/settings.h"
#include "text/ascii_case.h"

namespace {

bool is_blank(std::string_view line) { return line.empty() || line.front() == '\n'; }

bool opens_html(std::string_view line) {
  return line.starts_with("<html>") || line.starts_with("<HTML>");
}

bool closes_html(std::string_view line) {
  return line.starts_with("</html>") || line.starts_with("</HTML>");
}

// The longest tag whose element name is looked at; a longer one names no
// element that is dropped.
constexpr std::size_t max_tag_text = 32;

// Where a reading of HTML stands between lines: inside a tag (and its text
// so far), inside an element the page drops with its content (its name).
struct markup_state {
  bool in_tag = false;
  std::string tag;
  std::string dropped;
};

// The element name a tag's text begins with, in lower case, and whether
// the tag closes it.
std::string tag_name(std::string_view tag, bool& closing) {
  closing = tag.starts_with('/');
  if (closing) tag.remove_prefix(1);
  std::string name;
  for (char c : tag) {
    if (!std::isalnum(static_cast<unsigned char>(c))) break;
    name += static_cast<char>(fold_ascii(c));
  }
  return name;
}

// A tag read whole: it may open or close an element dropped with its
// content (the text of a style element is no text of the page).
void end_tag(markup_state& state) {
  bool closing = false;
  std::string name = tag_name(state.tag, closing);
  if (!state.dropped.empty()) {
    if (closing && name == state.dropped) state.dropped.clear();
  } else if (!closing && !state.tag.ends_with('/') && drops_with_content(name)) {
    state.dropped = name;
  }
  state.tag.clear();
}

// Leaves out the markup of an HTML passage line, and the content of the
// elements the page drops with theirs; `state` carries a tag or such an
// element past the end of the line.
std::string without_markup(std::string_view line, markup_state& state) {
  std::string text;
  for (char c : line) {
    if (state.in_tag) {
      state.in_tag = c != '>';
      if (!state.in_tag)
        end_tag(state);
      else if (c == '<' && !state.dropped.empty())
        state.tag.clear();  // "a < b" in a script: the closing tag may follow
      else if (state.tag.size() < max_tag_text)
        state.tag += c;
    } else if (c == '<') {
      state.in_tag = true;
    } else if (state.dropped.empty()) {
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
// markup left out.
void for_each_mime_line(const mime_body& body, bool with_headers, const shown_line_hook& line) {
  if (with_headers) for_each_text_line(header_lines(body.headers), line);
  for (const mime_section& section : body.sections) {
    if (section.kind == section_kind::text) {
      for_each_text_line(section.text, line);
      continue;
    }
    markup_state state;
    std::string_view text = section.text;
    while (!text.empty()) {
      std::string plain = without_markup(take_line(text), state);
      if (!is_blank(plain)) line(plain, false);
    }
  }
}

// The lines of the body as they stand in the message.
void for_each_line(const message_entry& message, bool with_headers, const shown_line_hook& line) {
  if (settings.mime != 0) {
    // Nothing is saved, so attachments cost no copy.
    for_each_mime_line(read_mime_body(body_of(message).text, message.number, 0), with_headers, line);
    return;
  }
  const message_body& body = body_of(message);
  bool in_header = true;
  bool in_html = false;
  markup_state markup;
  for (body_line piece : body) {
    std::string_view text = piece.text;
    if (in_header && text.starts_with("\n")) in_header = false;
    if (in_header && !with_headers) continue;
    if (piece.starts_line && opens_html(text)) in_html = true;
    if (in_html) {
      bool closing = piece.starts_line && closes_html(text);
      std::string plain = without_markup(line_without_newline(text), markup);
      if (!is_blank(plain)) line(plain, false);
      if (closing) {
        in_html = false;
        markup = markup_state{};
      }
      continue;
    }
    if (is_blank(text)) continue;
    line(line_without_newline(text), is_quoted_line(text));
  }
}

// `line`, or with settings.hideaddresses on, `line` given the lines as the
// page shows them: with their addresses hidden.
shown_line_hook shown_as_on_the_page(const shown_line_hook& line) {
  if (settings.hideaddresses == 0) return line;
  return [&line](std::string_view text, bool quoted) {
    if (holds_address(text))
      line(hide_addresses(text), quoted);
    else
      line(text, quoted);
  };
}

}  // namespace

void for_each_shown_line(const message_entry& message, bool with_headers,
                         const shown_line_hook& line) {
  for_each_line(message, with_headers, shown_as_on_the_page(line));
}

void for_each_shown_line(const mime_body& body, bool with_headers, const shown_line_hook& line) {
  for_each_mime_line(body, with_headers, shown_as_on_the_page(line));
}
