/*
 * Builds the pieces of HTML that surround a themed page's content, by appending to the caller's
 * string. The caller keeps the order: append_themed_start leaves the body open, append_nav_start
 * leaves its nav open, and append_themed_end closes only body and html. page_description prepares
 * plain text, which append_themed_start then escapes.
 */
#include "page_format/themed_frame.h"

#include "archive_dir/page_names.h"
#include "mime/utf8_text.h"
#include "page_format/escape.h"
#include "settings/settings.h"

namespace {

constexpr std::string_view cut_mark = "...";

// The cast matters where char is signed: bytes from 0x80 up would be negative, count as blanks and
// break UTF-8 characters.
bool is_blank_byte(char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7f'; }

// `text` with every run of white space and control characters one blank,
// and none at either end.
std::string collapse_blanks(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (is_blank_byte(c)) {
      // A blank is only noted here and written before the next visible byte, so leading and
      // trailing runs vanish: " a \n b " gives "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace

bool themed() { return settings.theme == 1; }

std::string_view declared_charset() {
  if (settings.mime != 0) return "utf-8";
  if (settings.charset == "NONE") return "";
  return settings.charset;
}

void append_themed_start(std::string& out, const themed_page& page) {
  out += "<!DOCTYPE html>\n<html lang=\"";
  out += settings.language;
  out += "\">\n<head>\n";
  if (!page.charset.empty()) {
    out += "<meta charset=\"";
    out += page.charset;
    out += "\">\n";
  }
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += page.title;
  out += "</title>\n<meta name=\"description\" content=\"";
  // Only the description is escaped here; title, head_lines and the other fields must arrive ready
  // for HTML.
  append_escaped_attribute(out, page.description);
  out += "\">\n";
  // An empty icon of its own keeps the browser from asking the server for
  // one at the site's root, where an archive has none.
  out += "<link rel=\"icon\" href=\"data:,\">\n";
  out += page.head_lines;
  out += "<link rel=\"stylesheet\" href=\"";
  out += page.prefix;
  out += stylesheet_file;
  out += "\">\n</head>\n<body class=\"";
  out += page.body_class;
  out += "\">\n<a class=\"skip\" href=\"#";
  out += page.skip_target;
  out += "\">";
  out += page.skip_text;
  out += "</a>\n";
}

void append_themed_end(std::string& out) { out += "</body>\n</html>\n"; }

void append_nav_start(std::string& out, std::string_view label) {
  out += "<nav aria-label=\"";
  out += label;
  out += "\">\n";
}

// The label finds its input by the id "q", so a page can hold this form only once.
void append_search_field(std::string& out, std::string_view prefix) {
  out += "<form action=\"";
  out += prefix;
  out += search_page_file;
  out += "\" method=\"get\" role=\"search\">\n"
         "<label for=\"q\">Search the messages</label>\n"
         "<input id=\"q\" name=\"q\" type=\"search\">\n"
         "<input type=\"submit\" value=\"Search\">\n"
         "</form>\n";
}

std::string page_description(std::string_view lead, std::string_view text) {
  std::string shown = collapse_blanks(text);
  std::string out = collapse_blanks(lead);
  if (shown.empty()) return std::string(cut_utf8(out, max_description));
  out += ": ";
  out += shown;
  if (out.size() <= max_description) return out;
  // Room for the mark is kept first: 160 - 3 leaves at most 157 bytes of text.
  std::string cut(cut_utf8(out, max_description - cut_mark.size()));
  return cut + std::string(cut_mark);
}

std::string counted(long long count, std::string_view word) {
  std::string text = std::to_string(count) + " " + std::string(word);
  // The plural is a bare "s", also for 0, so `word` must form its plural that way.
  if (count != 1) text += 's';
  return text;
}
