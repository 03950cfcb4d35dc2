#include "pages/link_conversion.h"

#include <array>
#include <cctype>

#include "archive_dir/page_names.h"
#include "mailbox/extract.h"
#include "page_format/address_hiding.h"
#include "page_format/escape.h"
#include "pages/whole_links.h"
#include "settings/settings.h"
#include "store/store.h"

namespace {

// Searched in this order; only the first occurrence of each is linked.
constexpr std::array<std::string_view, 8> url_schemes = {
    "http://", "gopher://", "file://", "ftp://", "wais://", "telnet://", "news:", "mailto:"};

// A set of bytes, asked about a byte in one lookup: the ends of link
// targets are looked for byte by byte.
class byte_set {
 public:
  constexpr explicit byte_set(std::string_view members) {
    for (char c : members) has_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool has(char c) const { return has_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> has_{};
};

constexpr byte_set url_end_chars(" )>&\n\",][\t\\");
constexpr byte_set address_start_delimiters(" ,;<(\t=");
constexpr byte_set address_end_chars(" )>&\n\",][=\t");

// The url_schemes that `text` holds, a bit each (bit k for url_schemes[k]).
// Every scheme has a colon, so only the colons of the text are looked at.
unsigned schemes_held(std::string_view text) {
  unsigned held = 0;
  for (std::size_t colon = text.find(':'); colon != std::string_view::npos;
       colon = text.find(':', colon + 1)) {
    std::string_view through = text.substr(0, colon + 1);
    bool slashes = text.substr(colon + 1).starts_with("//");
    for (std::size_t k = 0; k < url_schemes.size(); ++k) {
      std::string_view scheme = url_schemes[k];
      // "http://" is found where "http:" ends a text followed by "//".
      bool ends_in_slashes = scheme.ends_with("//");
      if (ends_in_slashes && !slashes) continue;
      if (through.ends_with(scheme.substr(0, scheme.size() - (ends_in_slashes ? 2 : 0))))
        held |= 1u << k;
    }
  }
  return held;
}

// Whether `text` holds one of url_schemes: all but two end in "://". Most
// lines with a colon hold none, so this asks less than schemes_held().
bool holds_scheme(std::string_view text) {
  for (std::size_t colon = text.find(':'); colon != std::string_view::npos;
       colon = text.find(':', colon + 1)) {
    std::string_view before = text.substr(0, colon);
    if (text.substr(colon + 1).starts_with("//") || before.ends_with("news") ||
        before.ends_with("mailto"))
      return true;
  }
  return false;
}

// The length of the link target starting at `start`: up to the first
// character of `end_chars`, at most max_link_target, without one trailing
// "." or "*".
std::size_t target_length(std::string_view text, std::size_t start, const byte_set& end_chars) {
  std::size_t length = 0;
  while (start + length < text.size() && length < max_link_target &&
         !end_chars.has(text[start + length]))
    ++length;
  if (length > 0 && (text[start + length - 1] == '.' || text[start + length - 1] == '*')) --length;
  return length;
}

// Appends `text` with its part [start, start+length) replaced by a link to
// `href` showing that part. Nothing is cut: a cut could end the line inside
// the href attribute or before "</a>", leaving the tag open for whatever
// the page holds next.
void append_linked(std::string& out, std::string_view text, std::size_t start, std::size_t length,
                   std::string_view href) {
  out += text.substr(0, start);
  out += "<a href=\"";
  out += href;
  out += "\">";
  out += text.substr(start, length);
  out += "</a>";
  out += text.substr(start + length);
}

// `text` with a link inserted, as append_linked appends it.
std::string insert_link(std::string_view text, std::size_t start, std::size_t length,
                        std::string_view href) {
  std::string result;
  result.reserve(text.size() + href.size() + 15);
  append_linked(result, text, start, length, href);
  return result;
}

bool is_reference_line(std::string_view line) {
  if (line.starts_with("In-Reply-To:") || line.starts_with("References:")) return true;
  if (!line.starts_with("    ") && !line.starts_with("\t")) return false;
  return line.find('<') != std::string_view::npos && line.find('>') != std::string_view::npos &&
         line.find('@') != std::string_view::npos;
}

bool is_space_in_line(char c) {
  return c != '\n' && std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A resolved reference line: the head before the first blank or tab, the
// blank run as blanks, and the rest of the line as the link text.
std::string link_reference_line(std::string_view escaped, std::int32_t target) {
  std::string_view body = escaped.substr(0, escaped.find('\n'));
  std::size_t split = body.find_first_of(" \t");
  std::string result;
  std::size_t rest;
  if (split == std::string_view::npos) {
    // No blank to split at: the link starts after the header's colon.
    std::size_t colon = body.find(':');
    rest = colon == std::string_view::npos ? 0 : colon + 1;
    result.assign(body.substr(0, rest));
  } else {
    result.assign(body.substr(0, split));
    rest = split;
    while (rest < body.size() && is_space_in_line(body[rest])) {
      result += ' ';
      ++rest;
    }
  }
  result += "<a href=\"";
  result += page_name(target);
  result += "\">";
  result += body.substr(rest);
  result += "</a>\n";
  return result;
}

// Appends the line as a page shows it: escaped, its addresses hidden when
// settings.hideaddresses asks for that.
void append_shown_escaped(std::string& out, std::string_view line) {
  if (settings.hideaddresses != 0 && holds_address(line))
    append_escaped_html(out, hide_addresses(line));
  else
    append_escaped_html(out, line);
}

// The line as a page shows it, as a text of its own.
std::string shown_escaped(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  append_shown_escaped(out, line);
  return out;
}

thread_local const reference_finder* current_finder = nullptr;

std::int32_t find_reference(std::string_view reference, bool& maybe) {
  if (current_finder != nullptr) return (*current_finder)(reference, maybe);
  return find_message(reference, maybe);
}

std::string convert_reference_line(std::string_view line) {
  // The reference is looked up as the message wrote it; only what is shown
  // has its addresses hidden.
  std::string escaped = shown_escaped(line);
  std::string reference = extract_reply_reference(line);
  if (reference.empty()) return escaped;
  bool maybe = false;
  std::int32_t target = find_reference(reference, maybe);
  if (target < 0) return escaped;
  return link_reference_line(escaped, target);
}

// Where the first mail address of `text` worth linking stands, when there
// is one and addresses are not hidden.
bool find_mail_address(std::string_view text, std::size_t& start, std::size_t& length) {
  if (settings.hideaddresses != 0) return false;
  std::size_t at = text.find('@');
  if (at == std::string_view::npos) return false;
  if (text.find("message") != std::string_view::npos || text.find("-Id") != std::string_view::npos)
    return false;
  start = at;
  while (start > 0 && !address_start_delimiters.has(text[start - 1])) --start;
  length = target_length(text, start, address_end_chars);
  std::string_view address = text.substr(start, length);
  return !address.empty() && address.front() != '@' && address.back() != '@' &&
         address.find('.') != std::string_view::npos;
}

// Appends `text` with its first mail address linked, when there is one
// worth linking and addresses are not hidden.
void append_linking_mail_address(std::string& out, std::string_view text, std::string_view msgid,
                                 std::string_view subject) {
  std::size_t start = 0;
  std::size_t length = 0;
  if (!find_mail_address(text, start, length)) {
    out += text;
    return;
  }
  append_linked(out, text, start, length,
                make_mailto(mail_link_template, text.substr(start, length), msgid, subject));
}

// Appends the line converted: convert_line's text.
void append_conversion(std::string& out, std::string_view line, std::string_view msgid,
                       std::string_view subject) {
  if (is_reference_line(line)) {
    out += convert_reference_line(line);
    return;
  }
  if (settings.mime != 0 || settings.theme == 1) {
    append_whole_links(out, line, msgid, subject);
    return;
  }
  // Kept from line to line by each thread, so that it is not allocated anew.
  thread_local std::string text;
  text.clear();
  append_shown_escaped(text, line);
  // A line without a scheme (most lines with a colon) has no link to make.
  // Linking copies a URL but makes no scheme that was not there, so only
  // the schemes held before the first link are looked for.
  if (unsigned held = schemes_held(text); held != 0) {
    // Hidden addresses get no mail links, neither from "mailto:" nor made.
    bool hide = settings.hideaddresses != 0;
    for (std::size_t k = 0; k < url_schemes.size(); ++k) {
      std::string_view scheme = url_schemes[k];
      if (hide && scheme == "mailto:") {
        out += text;
        return;
      }
      if ((held & (1u << k)) == 0) continue;
      std::size_t start = text.find(scheme);
      if (start == std::string::npos) continue;
      std::size_t length = target_length(text, start, url_end_chars);
      // The link is built anew before it replaces the text the URL is in.
      std::string_view url = std::string_view(text).substr(start, length);
      text = insert_link(text, start, length, url);
      if (scheme == "mailto:") {
        out += text;
        return;
      }
    }
  }
  append_linking_mail_address(out, text, msgid, subject);
}

}  // namespace

std::string convert_line(std::string_view line, std::string_view msgid, std::string_view subject) {
  std::string out;
  append_conversion(out, line, msgid, subject);
  return out;
}

void append_converted_line(std::string& out, std::string_view line, std::string_view msgid,
                           std::string_view subject) {
  // Most lines hold no reference, no link and no address (unless hidden
  // ones are looked for in their other spellings): no at sign, and no URL
  // scheme, which a line without a colon cannot hold. They are only
  // escaped, straight into the page. Escaping adds no colon, slash or at
  // sign, so a line holds a scheme exactly when its escaped text does.
  bool plain = settings.hideaddresses == 0 && line.find('@') == std::string_view::npos &&
               !holds_scheme(line) && !is_reference_line(line);
  if (plain)
    append_escaped_html(out, line);
  else
    append_conversion(out, line, msgid, subject);
}

scoped_reference_finder::scoped_reference_finder(reference_finder finder)
    : finder_(std::move(finder)), saved_(current_finder) {
  current_finder = &finder_;
}

scoped_reference_finder::~scoped_reference_finder() { current_finder = saved_; }
