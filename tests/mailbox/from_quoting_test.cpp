/*
 * Checks how lines that could pass for a mailbox separator are quoted, unquoted and made. Tables
 * fix how many bytes reading drops under each style and what quoting adds; a round trip then ties
 * both together. The last test pins zone and clock, since the line it expects holds the current
 * time.
 */
#include "mailbox/from_quoting.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "dates/clock_state.h"
#include "support/scoped_env.h"

TEST(FromQuoting, QuotingLengthOfEachStyle) {
  // The numbers are leading bytes to drop, never above 1: from ">>From x" mboxrd takes one ">" and
  // leaves ">From x", while mboxo leaves that line whole.
  struct {
    const char* line;
    std::size_t mboxo;
    std::size_t mboxrd;
  } cases[] = {
      {">From x\n", 1, 1},
      {">>From x\n", 0, 1},
      {">>>From x\n", 0, 1},
      {"From x\n", 0, 0},
      {">From\n", 0, 0},            // no blank after From
      {">from x\n", 0, 0},          // letter case counts
      {"> From x\n", 0, 0},         // a quoted reply, not a quoted separator
      {">>> From x\n", 0, 0},
      {">Fromage\n", 0, 0},
      {">From \r\n", 1, 1},
      {">>", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(quoting_length(c.line, from_quoting::mboxo), c.mboxo);
    EXPECT_EQ(quoting_length(c.line, from_quoting::mboxrd), c.mboxrd);
  }
}

TEST(FromQuoting, QuotesAsMboxrd) {
  struct {
    const char* label;
    std::string text;
    std::string quoted;
  } cases[] = {
      {"every depth", "From a\n>From b\n>>From c\n", ">From a\n>>From b\n>>>From c\n"},
      {"only at line starts", "x From a\n From b\nFrom\n", "x From a\n From b\nFrom\n"},
      {"CR LF lines", "From a\r\n>From b\r\nc\r\n", ">From a\r\n>>From b\r\nc\r\n"},
      {"last line without line end", "a\nFrom b", "a\n>From b"},
      {"empty lines kept", "\n\nFrom a\n\n", "\n\n>From a\n\n"},
      {"empty text", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Text already in the string must survive and does not affect line starts: right after "kept|"
    // the first line is still quoted.
    std::string out = "kept|";
    append_mboxrd_quoted(out, c.text);
    EXPECT_EQ(out, "kept|" + c.quoted);
  }
}

// Quoting for mboxrd and reading as mboxrd give back every line, whatever
// its run of ">" before "From ".
TEST(FromQuoting, MboxrdReadingUndoesMboxrdQuoting) {
  std::string text;
  for (int depth = 0; depth < 5; ++depth) text += std::string(depth, '>') + "From line\n";
  std::string quoted;
  append_mboxrd_quoted(quoted, text);
  std::string read;
  for (std::size_t at = 0; at < quoted.size();) {
    // Needs a newline at the end of every line: without one, npos + 1 wraps to 0 and the loop
    // starts over.
    std::size_t end = quoted.find('\n', at) + 1;
    std::string line = quoted.substr(at, end - at);
    read += line.substr(quoting_length(line, from_quoting::mboxrd));
    at = end;
  }
  EXPECT_EQ(read, text);
}

// A message handed over now gets the line a delivery agent writes: its
// sender's address, or MAILER-DAEMON for anything that is not one.
TEST(FromQuoting, DeliverySeparatorNamesTheSenderAndNow) {
  scoped_env env;
  env.set("TZ", "UTC");
  ::tzset();
  reset_clock();
  clock_state.now = 1586253600;  // Tue 7 Apr 2020 10:00:00 UTC
  // A blank, a control byte or an empty sender brings in MAILER-DAEMON; a newline let through
  // would split the separator in two.
  struct {
    const char* sender;
    const char* line;
  } cases[] = {
      {"ada@example.org", "From ada@example.org Tue Apr  7 10:00:00 2020\n"},
      {"(no email)", "From MAILER-DAEMON Tue Apr  7 10:00:00 2020\n"},
      {"", "From MAILER-DAEMON Tue Apr  7 10:00:00 2020\n"},
      {"ada smith@example.org", "From MAILER-DAEMON Tue Apr  7 10:00:00 2020\n"},
      {"ada@example.org\n", "From MAILER-DAEMON Tue Apr  7 10:00:00 2020\n"},
      {"ada@example.org\x7f", "From MAILER-DAEMON Tue Apr  7 10:00:00 2020\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sender);
    EXPECT_EQ(delivery_separator(c.sender), c.line);
  }
  // EXPECT_EQ carries on after a mismatch, so a failed row does not keep the clock from being
  // reset.
  reset_clock();
}
