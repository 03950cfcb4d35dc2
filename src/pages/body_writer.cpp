#include "pages/body_writer.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "page_format/page_lines.h"
#include "pages/html_filter.h"
#include "pages/link_conversion.h"
#include "settings/settings.h"
#include "store/store.h"

namespace {

constexpr std::size_t max_line_text = 999;

bool is_blank(std::string_view line) { return !line.empty() && line.front() == '\n'; }

bool opens_html(std::string_view line) {
  return line.starts_with("<html>") || line.starts_with("<HTML>");
}

bool closes_html(std::string_view line) {
  return line.starts_with("</html>") || line.starts_with("</HTML>");
}

bool is_signature_separator(std::string_view line) {
  return line == "--\n" || line == "-- \n" || line == "---\n";
}

// "<i class=\"quote q2\">": a quoted line of a themed page, which the
// stylesheet marks with a bar per level (at most max_quote_bars).
void append_quote_start(std::string& out, std::size_t level) {
  out += "<i class=\"quote q";
  out += std::to_string(std::min(level, max_quote_bars));
  out += "\">";
}

}  // namespace

body_renderer::body_renderer(std::string& out, std::string_view msgid, std::string_view subject)
    : out_(out),
      msgid_(msgid),
      subject_(subject),
      show_html_(settings.showhtml != 0),
      show_headers_(settings.showheaders != 0),
      themed_(settings.theme == 1) {}

void body_renderer::append_converted(std::string_view line) {
  append_converted_line(out_, line, msgid_, subject_);
}

void body_renderer::begin() {
  out_ += "<hr>\n";
  write_comment(out_, "body", "start");
  if (show_html_ && show_headers_ && themed_)
    out_ += "<pre class=\"headers\">\n";
  else if (!show_html_ || show_headers_)
    out_ += "<pre>\n";
}

void body_renderer::line(body_line piece) {
  std::string_view line = piece.text;
  bool blank = is_blank(line);
  if (blank) {
    if (in_header_ && show_html_ && show_headers_) out_ += "</pre>\n";
    in_header_ = false;
  } else if (in_header_ && !show_headers_) {
    return;
  }
  if (blank && at_start_) return;
  at_start_ = false;

  // Only the first piece of a line opens or closes a passage or a
  // signature: the rest of an over-long line is text, whatever it begins
  // with.
  if (piece.starts_line && opens_html(line)) {
    // A second opening line inside a passage is part of that passage.
    if (!in_html_ && !show_html_) out_ += "</pre>\n";
    in_html_ = true;
  } else if (piece.starts_line && closes_html(line)) {
    // A closing line without an opening one is a passage of its own, so
    // that its rest of line is filtered all the same.
    in_html_ = false;
    passage_ += line;
    write_passage();
    if (!show_html_) out_ += "<pre>\n";
    return;
  }
  if (in_html_) {
    passage_ += line;
    return;
  }
  if (show_html_)
    html_line(line, piece.starts_line);
  else if (!line.empty())
    preformatted_line(line);
}

// A themed page marks a quoted line of the block as it does one of a
// paragraph, with a bar per level; the line end stays in the block.
void body_renderer::preformatted_line(std::string_view line) {
  if (!themed_ || !is_quoted_line(line)) {
    append_converted(line);
    return;
  }
  append_quote_start(out_, quote_level(line));
  bool ends = line.ends_with('\n');
  append_converted(ends ? line.substr(0, line.size() - 1) : line);
  out_ += ends ? "</i>\n" : "</i>";
}

void body_renderer::html_line(std::string_view line, bool starts_line) {
  if (starts_line && is_signature_separator(line)) {
    in_signature_ = true;
    out_ += themed_ ? "<pre class=\"signature\">\n" : "<pre>\n";
  }
  if (is_blank(line)) {
    out_ += "<p>\n";
  } else if (in_signature_) {
    append_converted(line);
  } else if (is_quoted_line(line)) {
    if (themed_)
      append_quote_start(out_, quote_level(line));
    else
      out_ += "<i>";
    append_converted(line_without_newline(line));
    out_ += "</i><br>\n";
  } else if (!line.empty()) {
    append_converted(line_without_newline(line));
    out_ += "<br>\n";
  }
}

void body_renderer::markup(std::string_view html) {
  if (in_html_) {
    in_html_ = false;
    write_passage();
    if (!show_html_) out_ += "<pre>\n";
  }
  // The markup stands outside every preformatted block.
  if (in_signature_) {
    in_signature_ = false;
    out_ += "</pre>\n";
  } else if (!show_html_) {
    out_ += "</pre>\n";
  }
  out_ += html;
  if (!show_html_) out_ += "<pre>\n";
  at_start_ = false;
}

void body_renderer::write_passage() {
  out_ += filter_html_passage(passage_);
  passage_.clear();
}

void body_renderer::end() {
  if (in_html_) write_passage();  // a passage the message never closed
  if (!show_html_ || in_signature_) out_ += "</pre>\n";
  // Without a blank line the block opened for the header lines is still
  // open; close it so the page stays well-formed.
  if (show_html_ && show_headers_ && in_header_) out_ += "</pre>\n";
  write_comment(out_, "body", "end");
  out_ += "<hr>\n";
}

void write_body(std::string& out, const message_body& body, std::string_view msgid,
                std::string_view subject) {
  body_renderer renderer(out, msgid, subject);
  renderer.begin();
  for (body_line line : body) renderer.line(line);
  renderer.end();
}

std::string_view line_without_newline(std::string_view line) {
  line = line.substr(0, line.find('\n'));
  return line.substr(0, max_line_text);
}

std::size_t quote_level(std::string_view line) {
  std::size_t level = 0;
  for (char c : line) {
    if (c == '|' || c == ']' || c == '>')
      ++level;
    else if (std::isspace(static_cast<unsigned char>(c)) == 0)
      break;
  }
  return level;
}

bool is_quoted_line(std::string_view line) {
  for (char c : line) {
    if (std::isspace(static_cast<unsigned char>(c)) != 0) continue;
    return c == '|' || c == ']' || c == '>';
  }
  return false;
}
