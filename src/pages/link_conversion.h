// Turning one line of a message into HTML: escaping, and links to other
// messages, to URLs and to one mail address.
//
// None of these routines keeps state between calls or fails. A converted
// line keeps all its text and closes every tag it opens; only a single URL
// or address is cut (max_link_target).
#ifndef CORVANE_PAGES_LINK_CONVERSION_H
#define CORVANE_PAGES_LINK_CONVERSION_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "pages/mail_url.h"

// The longest URL or mail address taken from a line; the rest stays plain
// text after the link.
constexpr std::size_t max_link_target = 100;

// The HTML text of one message line. `line` may end in a newline; the
// result keeps it where it was.
//  - Reference lines ("In-Reply-To:", "References:", or four blanks or a tab
//    followed somewhere by "<", ">" and "@") whose reference find_message
//    resolves to m: the escaped line with the text after its first blank run
//    (after the colon when it has no blank or tab) linked to m's page, ending
//    in "</a>\n". Unresolved: just the escaped line.
//  - Other lines: escaped; the first URL of each of the schemes http://,
//    gopher://, file://, ftp://, wais://, telnet://, news:, mailto: (in that
//    order) linked to itself, then the first "@" of the line linked as a mail
//    address when the line holds neither "message" nor "-Id".
// With settings.mime or settings.theme on, other lines are converted by
// append_whole_links instead (whole URLs, "@" included, and only real mail
// addresses linked).
// With settings.hideaddresses on, the line's addresses are hidden
// (hide_addresses) before it is escaped, and no mail link is made: neither
// from "mailto:" nor for an address. A reference line is still resolved
// from the line as written.
// The result is never cut, however long the line and its links make it.
// Example: "see http://a.org/x." -> "see <a href=\"http://a.org/x\">http://a.org/x</a>."
// `msgid` and `subject` fill the mail links (make_mailto).
std::string convert_line(std::string_view line, std::string_view msgid, std::string_view subject);

// Appends convert_line(line, msgid, subject) to `out`.
void append_converted_line(std::string& out, std::string_view line, std::string_view msgid,
                           std::string_view subject);

// While an object of this class lives, the pages rendered on its thread
// find the messages that references name with `finder` instead of the
// store's find_message (an update run of a volume archive holds no store
// of every message).
using reference_finder = std::function<std::int32_t(std::string_view reference, bool& maybe)>;
class scoped_reference_finder {
 public:
  explicit scoped_reference_finder(reference_finder finder);
  ~scoped_reference_finder();
  scoped_reference_finder(const scoped_reference_finder&) = delete;
  scoped_reference_finder& operator=(const scoped_reference_finder&) = delete;

 private:
  reference_finder finder_;
  const reference_finder* saved_;
};

#endif
