#include "pages/reply_link.h"

#include "mailbox/body_reread.h"
#include "mailbox/extract.h"
#include "mailbox/mime_fields.h"
#include "page_format/escape.h"
#include "settings/settings.h"
#include "store/ascii_case.h"

namespace {

constexpr std::string_view reply_prefix = "Re:";

// The header lines at the head of a body, through the empty line after
// them.
std::string_view header_block(std::string_view body) {
  if (body.starts_with('\n')) return {};
  std::size_t end = body.find("\n\n");
  return end == std::string_view::npos ? body : body.substr(0, end + 1);
}

}  // namespace

std::string reply_id(const message_entry& message) {
  const reply_values* values = fetch_reply_values(message.number);
  if (values != nullptr && !values->msgid.empty()) return std::string(values->msgid);
  const std::string& kept = message.fields.msgid;
  if (kept.size() < max_msgid) return kept;
  std::string whole = uncut_message_id(header_block(body_of(message).text), settings.mime != 0);
  return whole.starts_with(kept) ? whole : kept;
}

std::string reply_subject(std::string_view subject) {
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
  if (values != nullptr && !values->subject.empty()) return values->subject;
  return message.fields.subject;
}

void append_reply_line(std::string& out, std::string_view list_address, const message_entry& message) {
  out += "<li> <a href=\"";
  append_escaped_html(out, reply_mailto(list_address, reply_id(message), reply_link_subject(message)));
  out += "\">Reply to this message</a>\n";
}
