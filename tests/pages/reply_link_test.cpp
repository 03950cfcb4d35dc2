/*
 * Checks the parts of a reply link: the subject with its prefix, the mailto URL built from
 * address, id and subject, and the message id to answer. reply_id is tested against hand-made
 * messages, since it may have to look past the stored id into the header lines of the body text.
 */
#include "pages/reply_link.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/settings.h"
#include "store/store.h"

// A prefix counts in any case and without a blank after it, but only at the start and with its
// colon: "Re kiln" and "Fwd: Re: kiln" both get a new one.
TEST(ReplyLink, SubjectGetsOneReplyPrefix) {
  struct {
    const char* subject;
    const char* reply;
  } cases[] = {
      {"kiln 2.0", "Re: kiln 2.0"},
      {"Re: kiln 2.0", "Re: kiln 2.0"},
      {"RE: kiln", "RE: kiln"},
      {"re:kiln", "re:kiln"},
      {"Re kiln", "Re: Re kiln"},
      {"Fwd: Re: kiln", "Re: Fwd: Re: kiln"},
      {"", "Re: "},
  };
  for (const auto& c : cases) EXPECT_EQ(reply_subject(c.subject), c.reply) << c.subject;
}

// The @ stays plain in the address but becomes %40 in the id. An empty id drops the whole
// In-Reply-To part, and non-ASCII text is escaped byte by byte, so one accented letter gives
// %C3%A9.
TEST(ReplyLink, UrlEncodesEveryPart) {
  struct {
    const char* address;
    const char* id;
    const char* subject;
    const char* url;
  } cases[] = {
      {"list@x.org", "a/1@y", "Q & A", "mailto:list@x.org?In-Reply-To=%3Ca%2F1%40y%3E&subject=Re%3A%20Q%20%26%20A"},
      {"list+archive@x.org", "50%off@y", "a+b=c?#\"'<>",
       "mailto:list%2Barchive@x.org?In-Reply-To=%3C50%25off%40y%3E&subject=Re%3A%20a%2Bb%3Dc%3F%23%22%27%3C%3E"},
      {"list@x.org", "", "caf\xc3\xa9", "mailto:list@x.org?subject=Re%3A%20caf%C3%A9"},
  };
  for (const auto& c : cases) EXPECT_EQ(reply_mailto(c.address, c.id, c.subject), c.url) << c.subject;
}

namespace {

// A message whose id and body are the given ones.
message_entry message_with(const std::string& msgid, const std::string& body_text) {
  message_entry message;
  message.fields.msgid = msgid;
  message.body.text = body_text;
  return message;
}

}  // namespace

// An id the store cut at its bound is taken whole from the header lines,
// so that the reply names the message that other archives and mail
// programs know.
TEST(ReplyLink, IdCutByTheStoreIsTakenWholeFromTheHeader) {
  reset_settings();
  const std::string id81 = std::string(70, 'a') + "@example.org";  // 82 characters
  const std::string cut = id81.substr(0, max_msgid);
  // 67 letters and the 12 characters of "@example.org" make 79.
  const std::string id79 = std::string(67, 'b') + "@example.org";
  struct {
    const char* label;
    int mime;
    std::string msgid;
    std::string body;
    std::string expected;
  } cases[] = {
      {"short id as kept", 0, "a@x", "Message-Id: <other@x>\n\n", "a@x"},
      {"plain mail", 0, cut, "Date: x\nMessage-Id: <" + id81 + ">\n\nbody\n", id81},
      {"id of exactly the bound", 0, id79, "Message-Id: <" + id79 + ">\n\n", id79},
      {"modern mail, folded, any case", 1, cut, "Subject: s\nMESSAGE-ID:\n <" + id81 + ">\n\nMessage-Id: <body@x>\n",
       id81},
      {"body line is no header", 0, cut, "\nMessage-Id: <" + id81 + ">\n", cut},
      {"header names another id", 0, cut, "Message-Id: <z" + id81 + ">\n\n", cut},
  };
  // The header's id is expected only where it continues the stored one. "<z..." does not begin
  // with the cut id, so the cut id stays, as it does when the line stands after the blank line
  // that ends the header.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    settings.mime = c.mime;
    EXPECT_EQ(reply_id(message_with(c.msgid, c.body)), c.expected);
  }
}
