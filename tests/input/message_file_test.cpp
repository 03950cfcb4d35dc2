/*
 * Checks how a message stored as a file of its own is turned into a message of a mailbox. The
 * tests follow the steps from the inside out: finding the sender in the header block, making the
 * separator line from that sender and a time, then the whole text with its separator, quoted From
 * lines and closing empty line. Separator dates are in local time, so the expected 08:05:09 needs
 * the tests to run in UTC, except where one sets its own zone.
 */
#include "input/message_file.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "support/scoped_env.h"

// Monday 15 June 1998, 08:05:09 UTC.
constexpr std::int64_t june_15 = 897897909;

// An address that is empty or holds a blank does not count: "<>" in Return-Path falls through to
// From, and when nothing usable is left the sender is MAILER-DAEMON.
TEST(MessageFile, SenderComesFromReturnPathThenFrom) {
  struct {
    const char* label;
    std::string message;
    std::string sender;
  } cases[] = {
      {"Return-Path first", "From: B <b@x.org>\nReturn-Path: <a@x.org>\n\n", "a@x.org"},
      {"names in any case", "return-path: <a@x.org>\n\n", "a@x.org"},
      {"From in brackets", "From: \"Ann, A.\" <ann@x.org>\n\n", "ann@x.org"},
      {"a bare From address", "From: ann@x.org (Ann)\n\n", "ann@x.org"},
      {"an empty Return-Path", "Return-Path: <>\nFrom: ann@x.org\n\n", "ann@x.org"},
      {"CR LF lines", "From: ann@x.org\r\n\r\n", "ann@x.org"},
      {"only the header block counts", "Subject: s\n\nFrom: ann@x.org\n", "MAILER-DAEMON"},
      {"no address", "From: Ann\n\n", "MAILER-DAEMON"},
      {"a blank in brackets", "From: <a b@x.org>\n\n", "MAILER-DAEMON"},
      {"nothing", "", "MAILER-DAEMON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(envelope_sender(c.message), c.sender);
  }
}

TEST(MessageFile, MadeSeparatorIsInTheFormOfAMailbox) {
  EXPECT_EQ(made_separator("From: a@x.org\n\n", june_15, "\n"),
            "From a@x.org Mon Jun 15 08:05:09 1998\n");
  // A day below ten is padded with a blank to keep the column width, and the line ends with
  // whatever end the caller passes.
  EXPECT_EQ(made_separator("", 0, "\r\n"), "From MAILER-DAEMON Thu Jan  1 00:00:00 1970\r\n");
}

// A delivery agent dates its separator lines in local time, and so do the
// lines made for message files, so that both read back alike.
TEST(MessageFile, MadeSeparatorIsInLocalTime) {
  {
    // The inner block ends the life of env before the last tzset call, which makes the C library
    // read TZ again for later tests.
    scoped_env env;
    // In a POSIX zone string the offset is what is added to local time to reach UTC, so -1 lies
    // one hour east and 08:05:09 becomes 09:05:09.
    env.set("TZ", "CET-1");  // a zone without tzdata
    ::tzset();
    EXPECT_EQ(made_separator("From: a@x.org\n\n", june_15, "\n"),
              "From a@x.org Mon Jun 15 09:05:09 1998\n");
  }
  ::tzset();
}

// Without mboxrd only a bare "From " gains a ">", and ">From there" stays as it is; with it
// ">>From there" becomes ">>>From there", so that one mark can be taken off again. Added lines use
// the file's own line ends. A separator that opens the file is kept, sender and date included, but
// later From lines are still quoted.
TEST(MessageFile, MessageFileBecomesAMailboxMessage) {
  std::string separator = "From a@x.org Mon Jun 15 08:05:09 1998\n";
  struct {
    const char* label;
    std::string file;
    bool mboxrd;
    std::string expected;
  } cases[] = {
      {"a separator and an empty line after it", "From: a@x.org\n\nhi\n", false,
       separator + "From: a@x.org\n\nhi\n\n"},
      {"a last line without its end", "From: a@x.org\n\nhi", false,
       separator + "From: a@x.org\n\nhi\n\n"},
      {"From lines quoted", "From: a@x.org\n\nFrom here\n>From there\n", false,
       separator + "From: a@x.org\n\n>From here\n>From there\n\n"},
      {"mboxrd quotes quoted ones too", "From: a@x.org\n\nFrom here\n>>From there\n>x\n", true,
       separator + "From: a@x.org\n\n>From here\n>>>From there\n>x\n\n"},
      {"CR LF ends", "From: a@x.org\r\n\r\nhi\r\nFrom x", false,
       "From a@x.org Mon Jun 15 08:05:09 1998\r\nFrom: a@x.org\r\n\r\nhi\r\n>From x\r\n\r\n"},
      {"a separator line of its own is kept", "From b@y.org Tue Jan  5 10:00:00 1999\nFrom: a@x.org\n\nFrom x\n",
       false, "From b@y.org Tue Jan  5 10:00:00 1999\nFrom: a@x.org\n\n>From x\n\n"},
      {"an empty file", "", false, "From MAILER-DAEMON Mon Jun 15 08:05:09 1998\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(as_mailbox_message(c.file, june_15, c.mboxrd), c.expected);
  }
}
