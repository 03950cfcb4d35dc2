/*
 * Tables of inputs and exact outputs check the subject of a reply and the mailto link that carries
 * it, whose subject goes through the same prefix rule before it is encoded.
 */
#include "pages/reply_link.h"

#include <gtest/gtest.h>

#include <string>


// A prefix counts at the very start and with its colon, whatever its case: "Re kiln" gains one.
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

// An empty id drops the In-Reply-To field, and "subject" then follows the "?" directly.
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
