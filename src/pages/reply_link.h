// The reply link of an article page (settings.replyto): a mailto: URL
// (RFC 6068) that has a mail program open a reply to the list which
// threads under the message.
#ifndef CORVANE_PAGES_REPLY_LINK_H
#define CORVANE_PAGES_REPLY_LINK_H

#include <string>
#include <string_view>

#include "store/store.h"

// The subject of a reply: "Re: " and `subject`, or `subject` alone when it
// begins with "Re:" in any letter case.
// Examples: "kiln 2.0" -> "Re: kiln 2.0", "RE: kiln" -> "RE: kiln".
std::string reply_subject(std::string_view subject);

// The reply URL: "mailto:", the list address, "?In-Reply-To=", the id in
// angle brackets, "&subject=" and reply_subject(subject); without an id
// only the subject. Every byte of the address but A-Z a-z 0-9 "-._~@",
// and of the values but A-Z a-z 0-9 "-._~", is percent-encoded, so no mail
// program reads "+" as a blank or "&" as a new field.
// Example: ("list@x.org", "a/1@y", "Q & A") ->
//   "mailto:list@x.org?In-Reply-To=%3Ca%2F1%40y%3E&subject=Re%3A%20Q%20%26%20A"
std::string reply_mailto(std::string_view list_address, std::string_view msgid, std::string_view subject);

// The id a reply to `message` names: the one the reader kept for it
// (fetch_reply_values: its Message-Id header in any letter case, whole,
// kept wherever it differs from the store's); else its id as the store
// keeps it.
std::string reply_id(const message_entry& message);

// The subject a reply to `message` answers: the whole one the reader kept
// for it (fetch_reply_values), else the store's.
std::string_view reply_link_subject(const message_entry& message);

// Appends the line of the reply link to the page of `message` (reply_id,
// reply_link_subject), the URL escaped for HTML:
//   <li> <a href="mailto:list@x.org?In-Reply-To=...&amp;subject=...">Reply to this message</a>
void append_reply_line(std::string& out, std::string_view list_address, const message_entry& message);

#endif
