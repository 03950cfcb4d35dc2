// Links of a message line for modern mail (settings.mime or settings.theme
// on), where a line's URLs and addresses have the shapes of today's mail:
// https, URLs holding "@" (revision and permalink URLs), shell prompts.
//
// The line is scanned as written and escaped piece by piece, so a link is
// never searched for inside another one and every tag opened is closed.
#ifndef CORVANE_PAGES_WHOLE_LINKS_H
#define CORVANE_PAGES_WHOLE_LINKS_H

#include <cstddef>
#include <string>
#include <string_view>

// The longest URL linked; a longer one stays plain text, since a cut URL
// leads nowhere.
constexpr std::size_t max_whole_url = 2048;

// The longest mail address linked (the longest path a mail server takes).
constexpr std::size_t max_whole_address = 254;

// Appends `line` (not a reference line; it may end in a newline) as HTML:
//  - every URL of the schemes "http://", "https://", "gopher://", "file://",
//    "ftp://", "wais://", "telnet://", "news:", "mailto:" (case-sensitive,
//    not inside a word) linked whole: up to a blank, control byte, "<",
//    ">", "\"" or "\\", an "@<list>" right after an "@" included, without
//    trailing ".,:;!?*'" or an unmatched ")" or "]". A scheme followed by
//    no host (a letter, digit or "[" after "//"; "/" too for file://; a
//    letter or digit after "news:" and "mailto:") is not linked;
//  - then, unless a mailto: URL was linked or the line holds "message" or
//    "-Id", the first mail address outside the URLs: a local part and a
//    domain of two or more dot-separated labels of letters, digits, "-" and
//    bytes from 0x80, so that "user@host:~/repo$" is none.
// With settings.hideaddresses on, the line's addresses are hidden
// (hide_addresses) first, and no mail link is made, neither from "mailto:"
// nor for an address. `msgid` and `subject` fill the mail link (make_mailto).
// Example: "see https://a.org/trunk@12." ->
//   "see <a href=\"https://a.org/trunk@12\">https://a.org/trunk@12</a>."
void append_whole_links(std::string& out, std::string_view line, std::string_view msgid,
                        std::string_view subject);

#endif
