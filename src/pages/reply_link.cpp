/*
 * Builds the reply item of a page in layers: the id and subject are chosen, each falling back to
 * the store's field on its own, percent-encoded into the URL, and the finished URL is HTML-escaped
 * last.
 */
#include "pages/reply_link.h"

#include "mailbox/extract.h"
#include "mailbox/mime_fields.h"
#include "page_format/escape.h"
#include "text/ascii_case.h"

namespace {

constexpr std::string_view reply_prefix = "Re:";

}  // namespace

std::string reply_id(const message_entry& message) {
  const reply_values* values = fetch_reply_values(message.number);
  if (values != nullptr && !values->msgid.empty()) return std::string(values->msgid);
  return message.fields.msgid;
}

std::string reply_subject(std::string_view subject) {
  // substr clamps to the subject's length, so an empty subject does not throw and becomes "Re: ".
  if (folded_equal(subject.substr(0, reply_prefix.size()), reply_prefix)) return std::string(subject);
  return "Re: " + std::string(subject);
}

std::string reply_mailto(std::string_view list_address, std::string_view msgid, std::string_view subject) {
  std::string url = "mailto:";
  url += percent_encoded(list_address, "@");
  url += '?';
  if (!msgid.empty()) {
    std::string bracketed = "<";
    bracketed += msgid;
    bracketed += '>';
    url += "In-Reply-To=";
    url += percent_encoded(bracketed);
    url += '&';
  }
  url += "subject=";
  url += percent_encoded(reply_subject(subject));
  return url;
}

std::string_view reply_link_subject(const message_entry& message) {
  const reply_values* values = fetch_reply_values(message.number);
  // The view points into the kept values or `message`, so it must not outlive them.
  if (values != nullptr && !values->subject.empty()) return values->subject;
  return message.fields.subject;
}

void append_reply_line(std::string& out, std::string_view list_address, const message_entry& message) {
  out += "<li> <a href=\"";
  // Encoding has already turned each "&" of the values into "%26"; only the field separator
  // becomes "&amp;" here.
  append_escaped_html(out, reply_mailto(list_address, reply_id(message), reply_link_subject(message)));
  out += "\">Reply to this message</a>\n";
}
