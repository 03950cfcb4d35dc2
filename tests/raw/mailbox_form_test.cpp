/*
 * Two tables pin how stored mail is written out as a mailbox: the separator line is brought into
 * one fixed form, and the message text gets LF line ends and mboxrd quoting. Lines already in the
 * form pass through unchanged, even with a weekday that does not fit the date.
 */
#include "raw/mailbox_form.h"

#include <gtest/gtest.h>

#include <string>

// A sender without "@" becomes MAILER-DAEMON, and a date that cannot be read becomes the start of
// 1970; each is replaced without losing the other. Zones are dropped without shifting the time:
// "22:02 MET 2000" gives "22:02:00 2000". A missing weekday is worked out from the date, and the
// years 99 and 05 become 1999 and 2005.
TEST(mailbox_separator, WritesTheFormMailProgramsRead) {
  struct {
    const char* stored;
    const char* expected;
  } cases[] = {
      // In the form already: unchanged.
      {"From ann@x.org Mon Mar  2 08:59:04 2026\n", "From ann@x.org Mon Mar  2 08:59:04 2026\n"},
      {"From mboxrd@z Thu Jan  1 00:00:00 1970\n", "From mboxrd@z Thu Jan  1 00:00:00 1970\n"},
      {"From MAILER-DAEMON Thu Jan  1 00:00:00 1970\n", "From MAILER-DAEMON Thu Jan  1 00:00:00 1970\n"},
      {"From ann@x.org Tue Mar  2 08:59:04 2026\n", "From ann@x.org Tue Mar  2 08:59:04 2026\n"},
      // Rebuilt.
      {"From ann@x.org Mon Mar  2 08:59:04 2026\r\n", "From ann@x.org Mon Mar  2 08:59:04 2026\n"},
      {"From ann@x.org Mon Mar  2 08:59:04 2026", "From ann@x.org Mon Mar  2 08:59:04 2026\n"},
      {"From ann@x.org Wed Feb  9 22:02 MET 2000\n", "From ann@x.org Wed Feb  9 22:02:00 2000\n"},
      {"From ann@x.org Wed Feb  9 22:02:07 MET DST 2000\n", "From ann@x.org Wed Feb  9 22:02:07 2000\n"},
      {"From 1601234567890123456@xxx Tue Oct 27 12:34:56 +0000 2020\n",
       "From 1601234567890123456@xxx Tue Oct 27 12:34:56 2020\n"},
      {"From ann@x.org  Wed Feb 09 22:02:07 2000\n", "From ann@x.org Wed Feb  9 22:02:07 2000\n"},
      {"From ann@x.org\tWed Feb  9 22:02:07 2000 \n", "From ann@x.org Wed Feb  9 22:02:07 2000\n"},
      {"From - Mon Jan 01 00:00:00 2024\n", "From MAILER-DAEMON Mon Jan  1 00:00:00 2024\n"},
      {"From user at example.org  Mon Jan  1 00:00:00 2024\n",
       "From MAILER-DAEMON Mon Jan  1 00:00:00 2024\n"},
      {"From ann@x.org Feb 29 23:59:59 2000\n", "From ann@x.org Tue Feb 29 23:59:59 2000\n"},
      {"From ann@x.org Sat Jan  1 1:05 99\n", "From ann@x.org Sat Jan  1 01:05:00 1999\n"},
      {"From ann@x.org Sat Jan  1 01:05 05\n", "From ann@x.org Sat Jan  1 01:05:00 2005\n"},
      // No date to read.
      {"From ann@x.org\n", "From ann@x.org Thu Jan  1 00:00:00 1970\n"},
      {"From ann@x.org yesterday\n", "From ann@x.org Thu Jan  1 00:00:00 1970\n"},
      {"From ann@x.org Mon Mar 32 08:59:04 2026\n", "From ann@x.org Thu Jan  1 00:00:00 1970\n"},
      {"From ann@x.org Mon Mar  2 24:00:00 2026\n", "From ann@x.org Thu Jan  1 00:00:00 1970\n"},
      {"From ann@x.org Mon Mar  2 08:59:04\n", "From ann@x.org Thu Jan  1 00:00:00 1970\n"},
      {"From Janet Mon Mar  2 08:59:04 2026\n", "From MAILER-DAEMON Mon Mar  2 08:59:04 2026\n"},
      {"From \n", "From MAILER-DAEMON Thu Jan  1 00:00:00 1970\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(mailbox_separator(c.stored), c.expected) << c.stored;
}

// A CR is dropped just where an LF follows it, and a missing last line end is not added.
TEST(append_mailbox_text, WritesLfLineEndsQuotedAsMboxrd) {
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"a\nb\n", "a\nb\n"},
      {"a\r\nb\r\n", "a\nb\n"},
      {"From x\r\n>From y\r\n", ">From x\n>>From y\n"},
      {"a\rb\r\n\r\n", "a\rb\n\n"},
      {"a\r", "a\r"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The "x" shows that text is appended, and that a leading "From " is quoted although the
    // output does not end in a line end.
    std::string out = "x";
    append_mailbox_text(out, c.text);
    EXPECT_EQ(out, std::string("x") + c.expected) << c.text;
  }
}
