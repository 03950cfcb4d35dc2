#include "pages/reply_link.h"

#include "mailbox/extract.h"
#include "page_format/escape.h"

namespace {

constexpr std::string_view reply_prefix = "Re:";

}  // namespace

std::string reply_subject(std::string_view subject) {
  if (equals_ignoring_case(subject.substr(0, reply_prefix.size()), reply_prefix)) return std::string(subject);
  return "Re: " + std::string(subject);
}

std::string reply_mailto(std::string_view list_address, std::string_view msgid, std::string_view subject) {
  std::string url = "mailto:" + percent_encoded(list_address, "@") + "?";
  if (!msgid.empty()) url += "In-Reply-To=" + percent_encoded("<" + std::string(msgid) + ">") + "&";
  url += "subject=" + percent_encoded(reply_subject(subject));
  return url;
}

void append_reply_line(std::string& out, std::string_view list_address, const message_fields& fields) {
  out += "<li> <a href=\"";
  append_escaped_html(out, reply_mailto(list_address, fields.msgid, fields.subject));
  out += "\">Reply to this message</a>\n";
}
