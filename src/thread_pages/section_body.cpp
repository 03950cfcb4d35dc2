/*
 * Cuts the body out of a finished article page and rewrites it as plain text, without building a
 * tree of the HTML. The functions are separate passes: one finds the part between two marker
 * lines, one walks the tags and leads relative links up a folder, one walks the lines and wraps
 * runs of quotes. The first returns a view into its argument, so the page must outlive it; the
 * other two build new strings.
 */
#include "thread_pages/section_body.h"

#include <array>

namespace {

constexpr std::string_view body_start = "<!-- body=\"start\" -->\n";
constexpr std::string_view body_end = "<!-- body=\"end\" -->";
constexpr std::string_view up = "../";
constexpr std::string_view quote_start = "<i class=\"quote";
constexpr std::array<std::string_view, 2> url_attributes = {" href=\"", " src=\""};

bool is_scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

// Whether `url` begins with a scheme ("https:", "mailto:").
bool has_scheme(std::string_view url) {
  std::size_t colon = url.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  char lead = url[0];
  if (!((lead >= 'a' && lead <= 'z') || (lead >= 'A' && lead <= 'Z'))) return false;
  // Any other character before the colon means there is no scheme, so "a/b:c" counts as relative.
  for (std::size_t i = 1; i < colon; ++i)
    if (!is_scheme_char(url[i])) return false;
  return true;
}

bool is_relative(std::string_view url) {
  return !url.empty() && url.front() != '/' && url.front() != '#' && !has_scheme(url);
}

// Appends one tag (from "<" to ">") with its relative URLs led up a folder.
void append_tag(std::string& out, std::string_view tag) {
  std::size_t at = 0;
  while (at < tag.size()) {
    // npos is the largest value, so the earlier hit of the two attributes wins and a missing one
    // loses.
    std::size_t found = std::string_view::npos;
    std::size_t length = 0;
    for (std::string_view attribute : url_attributes) {
      std::size_t hit = tag.find(attribute, at);
      if (hit < found) {
        found = hit;
        length = attribute.size();
      }
    }
    if (found == std::string_view::npos) break;
    std::size_t value = found + length;
    out.append(tag.substr(at, value - at));
    std::size_t close = tag.find('"', value);
    if (close == std::string_view::npos) close = tag.size();
    if (is_relative(tag.substr(value, close - value))) out += up;
    // The value itself is not copied yet: with an href value beginning at 9, nine characters and
    // perhaps "../" are out, and the rest follows from 9.
    at = value;
  }
  out.append(tag.substr(at));
}

}  // namespace

std::string_view article_body(std::string_view page) {
  std::size_t start = page.find(body_start);
  if (start == std::string_view::npos || (start > 0 && page[start - 1] != '\n')) return {};
  start += body_start.size();
  std::size_t end = page.find(body_end, start);
  // The end marker must begin a line too; with an empty body it stands right at `start`, just
  // after the start marker's newline.
  if (end == std::string_view::npos || (end > start && page[end - 1] != '\n')) return {};
  return page.substr(start, end - start);
}

std::string body_for_thread_folder(std::string_view body) {
  std::string out;
  out.reserve(body.size() + body.size() / 16);
  std::size_t at = 0;
  while (at < body.size()) {
    std::size_t open = body.find('<', at);
    if (open == std::string_view::npos) break;
    std::size_t close = body.find('>', open);
    if (close == std::string_view::npos) break;
    out.append(body.substr(at, open - at));
    append_tag(out, body.substr(open, close + 1 - open));
    at = close + 1;
  }
  // Carries over the text after the last tag, or from a "<" that never closes, unchanged.
  out.append(body.substr(at));
  return out;
}

std::string collapsed_quotes(std::string_view body) {
  std::string out;
  out.reserve(body.size() + body.size() / 8);
  bool preformatted = false;
  bool quoting = false;
  std::size_t at = 0;
  while (at < body.size()) {
    std::size_t end = body.find('\n', at);
    end = end == std::string_view::npos ? body.size() : end + 1;
    std::string_view line = body.substr(at, end - at);
    at = end;
    // Set before the quote test and cleared after it, so the lines that open and close the block
    // count as preformatted.
    if (line.starts_with("<pre")) preformatted = true;
    bool quoted = !preformatted && line.starts_with(quote_start);
    if (quoted && !quoting) out += "<details class=\"quoted\"><summary>Quoted text</summary>\n";
    if (!quoted && quoting) out += "</details>\n";
    quoting = quoted;
    out.append(line);
    // Without this newline the closing details tag would share the last quoted line.
    if (quoted && !line.ends_with('\n')) out += '\n';
    if (line.find("</pre>") != std::string_view::npos) preformatted = false;
  }
  if (quoting) out += "</details>\n";
  return out;
}
