#include "pages/whole_links.h"

#include <algorithm>
#include <array>

#include "page_format/address_hiding.h"
#include "page_format/escape.h"
#include "pages/mail_url.h"
#include "settings/settings.h"

namespace {

// Each scheme with the text that must follow its colon ("//" or nothing).
struct scheme {
  std::string_view name;  // up to and including the colon
  bool slashes;
};
constexpr std::array<scheme, 9> schemes = {{{"http:", true},
                                           {"https:", true},
                                           {"gopher:", true},
                                           {"file:", true},
                                           {"ftp:", true},
                                           {"wais:", true},
                                           {"telnet:", true},
                                           {"news:", false},
                                           {"mailto:", false}}};

constexpr std::string_view trailing_punctuation = ".,:;!?*'";

bool is_letter_or_digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool ends_url(char c) {
  return static_cast<unsigned char>(c) <= ' ' || c == '<' || c == '>' || c == '"' || c == '\\' ||
         c == '\x7f';
}

// Where a URL starts in `text` at or after `from`: its start and the
// length of its scheme with the slashes; npos when none is left.
std::size_t find_url(std::string_view text, std::size_t from, std::size_t& scheme_length) {
  for (std::size_t colon = text.find(':', from); colon != std::string_view::npos;
       colon = text.find(':', colon + 1)) {
    for (const scheme& s : schemes) {
      std::size_t name_length = s.name.size();
      if (colon + 1 < name_length || colon + 1 - name_length < from) continue;
      std::size_t start = colon + 1 - name_length;
      if (text.substr(start, name_length) != s.name) continue;
      if (s.slashes && !text.substr(colon + 1).starts_with("//")) continue;
      // "http:" inside "xhttp:" is a word of its own, not a URL.
      if (start > 0 && is_letter_or_digit(text[start - 1])) continue;
      scheme_length = name_length + (s.slashes ? 2 : 0);
      return start;
    }
  }
  return std::string_view::npos;
}

// The length of the URL at the start of `rest`, its trailing punctuation
// left out.
std::size_t url_length(std::string_view rest) {
  std::size_t length = 0;
  while (length < rest.size()) {
    if (!ends_url(rest[length])) {
      ++length;
      continue;
    }
    // A permalink names its list in angle brackets right after an "@".
    std::size_t close = rest.find('>', length);
    bool list_name = rest[length] == '<' && length > 0 && rest[length - 1] == '@' &&
                     close != std::string_view::npos && close > length + 1 &&
                     std::none_of(rest.begin() + length + 1, rest.begin() + close, ends_url);
    if (!list_name) break;
    length = close + 1;
  }
  for (;;) {
    if (length == 0) return 0;
    char last = rest[length - 1];
    std::string_view url = rest.substr(0, length);
    bool unmatched = (last == ')' && std::count(url.begin(), url.end(), '(') <
                                         std::count(url.begin(), url.end(), ')')) ||
                     (last == ']' && std::count(url.begin(), url.end(), '[') <
                                         std::count(url.begin(), url.end(), ']'));
    if (trailing_punctuation.find(last) == std::string_view::npos && !unmatched) return length;
    --length;
  }
}

// Whether the URL names a host (or a path, for file://) after its scheme.
bool names_host(std::string_view url, std::size_t scheme_length) {
  if (url.size() <= scheme_length) return false;
  char first = url[scheme_length];
  bool slashes = url.substr(0, scheme_length).ends_with("//");
  return is_letter_or_digit(first) || (slashes && first == '[') ||
         (url.starts_with("file://") && first == '/');
}

// The href of a URL: escaped for the attribute, the angle brackets of a
// list name percent-encoded as a URL needs them.
void append_url_href(std::string& out, std::string_view url) {
  for (char c : url) {
    if (c == '<')
      out += "%3C";
    else if (c == '>')
      out += "%3E";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
}

void append_link(std::string& out, std::string_view href, std::string_view text) {
  out += "<a href=\"";
  out += href;
  out += "\">";
  append_escaped_html(out, text);
  out += "</a>";
}

bool starts_address(char c) {
  return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == ';' || c == '<' || c == '(' ||
         c == '=' || c == ':' || c == '"' || c == '\'' || c == '[' || c == '>';
}

bool ends_address(char c) {
  return static_cast<unsigned char>(c) <= ' ' || c == ')' || c == '>' || c == '<' || c == '&' ||
         c == '"' || c == ',' || c == ']' || c == '[' || c == '=' || c == ';' || c == '\'';
}

// Whether `domain` is two or more dot-separated labels of letters, digits,
// "-" and bytes from 0x80 (no ":" or "/": "host:~/repo$" is a path).
bool is_mail_domain(std::string_view domain) {
  std::size_t labels = 0;
  std::size_t label_length = 0;
  for (char c : domain) {
    if (c == '.') {
      if (label_length == 0) return false;
      ++labels;
      label_length = 0;
    } else if (is_letter_or_digit(c) || c == '-' || static_cast<unsigned char>(c) >= 0x80) {
      ++label_length;
    } else {
      return false;
    }
  }
  return label_length > 0 && labels >= 1;
}

// Where the first mail address of `text` stands, when there is one.
bool find_address(std::string_view text, std::size_t& start, std::size_t& length) {
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    start = at;
    while (start > 0 && !starts_address(text[start - 1])) --start;
    std::size_t end = at + 1;
    while (end < text.size() && !ends_address(text[end])) ++end;
    while (end > at + 1 && trailing_punctuation.find(text[end - 1]) != std::string_view::npos)
      --end;
    length = end - start;
    if (start < at && length <= max_whole_address && is_mail_domain(text.substr(at + 1, end - at - 1)))
      return true;
  }
  return false;
}

// Appends `text`, which holds no URL, with its first mail address linked
// when `link_address` asks for one; tells whether it linked one.
bool append_text(std::string& out, std::string_view text, bool link_address,
                 std::string_view msgid, std::string_view subject) {
  std::size_t start = 0;
  std::size_t length = 0;
  if (!link_address || !find_address(text, start, length)) {
    append_escaped_html(out, text);
    return false;
  }
  std::string_view address = text.substr(start, length);
  append_escaped_html(out, text.substr(0, start));
  append_link(out, escape_html(make_mailto(mail_link_template, address, msgid, subject)), address);
  append_escaped_html(out, text.substr(start + length));
  return true;
}

}  // namespace

void append_whole_links(std::string& out, std::string_view line, std::string_view msgid,
                        std::string_view subject) {
  bool hide = settings.hideaddresses != 0;
  std::string hidden;
  if (hide && holds_address(line)) {
    hidden = hide_addresses(line);
    line = hidden;
  }
  bool link_address = !hide && line.find("message") == std::string_view::npos &&
                      line.find("-Id") == std::string_view::npos;
  std::size_t done = 0;
  std::size_t scheme_length = 0;
  for (std::size_t start = find_url(line, done, scheme_length); start != std::string_view::npos;
       start = find_url(line, done, scheme_length)) {
    std::string_view url = line.substr(start, url_length(line.substr(start)));
    bool mailto = url.starts_with("mailto:");
    if (append_text(out, line.substr(done, start - done), link_address, msgid, subject))
      link_address = false;
    if (!names_host(url, scheme_length)) {
      // A bare scheme is text; what follows it is looked at again.
      append_escaped_html(out, line.substr(start, scheme_length));
      done = start + scheme_length;
      continue;
    }
    done = start + url.size();
    if (url.size() > max_whole_url || (hide && mailto)) {
      append_escaped_html(out, url);
      continue;
    }
    std::string href;
    append_url_href(href, url);
    append_link(out, href, url);
    if (mailto) link_address = false;
  }
  append_text(out, line.substr(done), link_address, msgid, subject);
}
