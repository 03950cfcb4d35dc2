/*
 * Takes raw From values through sender_name, which tries the display name before the address and
 * then the text of a comment in parentheses. Either source is decoded to UTF-8, with controls and
 * direction overrides turned into blanks. An empty result is a meaningful answer: it covers a
 * missing name as well as values where the library's reading cannot be relied on.
 */
#include "mime/sender_name.h"

#include <gtest/gtest.h>

// The display name the library reads, else the first comment's text, else
// nothing (the caller keeps its own).
TEST(SenderName, DisplayNameElseCommentElseNothing) {
  struct {
    const char* label;
    std::string raw;
    // Plain text, not HTML: markup such as <b>Bo</b> comes through unescaped, so a page has to
    // escape it. Blanks at the ends are dropped, but inner ones stay: in "Eve=E2=80=AE_x" the
    // override and the underscore each give one, hence two blanks in "Eve  x". A comment that
    // holds just one other comment is unwrapped, so "( (Ted Harding))" gives "Ted Harding", while
    // "((A) (B))" keeps its inner parentheses.
    std::string name;
  } cases[] = {
      {"parentheses in a quoted name", "\"Lincoln, D. E. (Daniel)\" <dlincol1@example.com>",
       "Lincoln, D. E. (Daniel)"},
      {"quoted pairs in a quoted name", "\"A \\\"B\\\" \\(C\\)\" <a@x.org>", "A \"B\" (C)"},
      {"a comment inside an unquoted name", "Dan (Daniel) Lee <d@x.org>", "Dan (Daniel) Lee"},
      {"encoded display name", "=?iso-8859-1?Q?Ren=E9_Dupr=E9?= <r@x.fr>", "Ren\xC3\xA9 Dupr\xC3\xA9"},
      {"encoded word with blanks", "=?ISO-8859-1?Q? L=E9o=20Tranchevent?= <l@x.org>",
       "L\xC3\xA9o Tranchevent"},
      {"undeclared 8-bit", "Ren\xE9 <r@x.fr>", "Ren\xC3\xA9"},
      {"markup is text", "\"<b>Bo</b>\" <b@x.org>", "<b>Bo</b>"},
      {"a direction override becomes a blank", "=?utf-8?Q?Eve=E2=80=AE_x?= <e@x.org>", "Eve  x"},
      {"nested comment, written with at", "user at example.org (BXC (Bendix Carstensen))",
       "BXC (Bendix Carstensen)"},
      {"a comment holding only a comment", "user at example.org ( (Ted Harding))", "Ted Harding"},
      {"the same after an address", "ted@example.org ( (Ted Harding))", "Ted Harding"},
      {"a comment holding two comments", "u at x.org ((A) (B))", "(A) (B)"},
      {"encoded comment", "rene at x.fr (=?iso-8859-1?Q?Ren=E9?=)", "Ren\xC3\xA9"},
      {"quoted parenthesis in a comment", "a@x.org (Ren\\) x)", "Ren) x"},
      {"a quoted string before the comment", "\"a (b <c\" u at x.org (Ann)", "Ann"},
      {"brackets inside a comment", "u at x.org (<b>Bo</b> (x))", "<b>Bo</b> (x)"},
      {"comment after an address in brackets", "<a@x.org> (Ann)", "Ann"},
      {"comment after a quoted name", "\"Ann\" (work) <a@x.org>", "Ann"},
      // Nothing: the caller keeps the name it took.
      {"empty quoted name", "\"\" <a@x.org>", ""},
      {"empty comment", "u at x.org ( )", ""},
      {"comment never closed", "u at x.org (Ann", ""},
      {"address only", "a@x.org", ""},
      {"address in brackets only", "<a@x.org>", ""},
      {"adjacent base64 words the library decodes otherwise", "=?UTF-8?B?R3I=?==?UTF-8?B?w7w=?= <a@x.org>",
       ""},
      {"an invalid word with blanks the library decodes anyway", "=?utf-8?Q?caf=E9 au lait?= <a@x.org>", ""},
      {"brackets the library cannot read", "Real <a at x.org> (Bob)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // An unreadable address in brackets yields nothing even when a comment follows, as with
    // "(Bob)"; the comment is not a fallback for every failure.
    EXPECT_EQ(sender_name(c.raw), c.name);
  }
}
