/*
 * Checks how a message gets its date: header texts are turned into seconds, the first plausible
 * one of several sources is chosen, and the setting that orders those sources is parsed. The
 * choice is tested with a fixed `now`, so its limits do not move with the day of the run. The date
 * tests run in UTC, because a date without a known zone is read as local time.
 */
#include "dates/date_choice.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "dates/date_conversion.h"
#include "dates/header_date.h"
#include "support/scoped_env.h"

namespace {

using enum date_source;

class DateChoice : public testing::Test {
 protected:
  void SetUp() override {
    env_.set("TZ", "UTC");
    // Makes the C library take up the changed TZ at once. Otherwise the conversions could go on
    // using the zone read earlier.
    tzset();
  }
  scoped_env env_;
};

// Months count from 1 here, so 3 is March. Zero is not a date in these tables but the answer for
// "no date".
date_number at(int year, int month, int day, int h, int m, int s) {
  return make_date_number(year, month, day, h, m, s);
}

}  // namespace

TEST_F(DateChoice, HeaderDatesAsMailWritesThem) {
  struct header_case {
    const char* text;
    date_number expected;
  };
  // A numeric zone is subtracted: 03:33:20 +0100 is 02:33:20 UTC, and 22:33:20 -0500 is 03:33:20
  // on the next day. Short years have three readings: 03 gives 2003, 99 gives 1999, and 103 counts
  // from 1900 and gives 2003. A missing day or month makes the whole date 0, whereas a missing or
  // bad time only makes it midnight.
  const header_case cases[] = {
      {"Tue, 4 Mar 2003 03:33:20 +0000", at(2003, 3, 4, 3, 33, 20)},
      {"Tue, 04 Mar 2003 03:33:20 +0100 (CET)", at(2003, 3, 4, 2, 33, 20)},
      {"Mon, 3 Mar 2003 22:33:20 -0500", at(2003, 3, 4, 3, 33, 20)},
      {"4 Mar 2003 03:33:20 EST", at(2003, 3, 4, 8, 33, 20)},
      {"Tue, 4 Mar 03 03:33 GMT", at(2003, 3, 4, 3, 33, 0)},
      {"4 Mar 99 03:33:20 +0000", at(1999, 3, 4, 3, 33, 20)},
      {"4 Mar 103 03:33:20 +0000", at(2003, 3, 4, 3, 33, 20)},
      {"Tue Mar  4 03:33:20 2003", at(2003, 3, 4, 3, 33, 20)},  // no zone: local time
      {"4 mar 2003 03:33:20 CET", at(2003, 3, 4, 3, 33, 20)},   // unknown zone name: local
      {"4 Mar 2003", at(2003, 3, 4, 0, 0, 0)},
      {"(no date)", 0},
      {"", 0},
      {"Tue, 4 2003 03:33:20", 0},                  // no month
      {"Tue, Mar 2003 03:33:20", 0},                // no day
      {"4 Mar 2003 24:00:00 +0000", at(2003, 3, 4, 0, 0, 0)},  // bad time read as none
      {"32 Mar 2003", 0},
  };
  for (const header_case& c : cases)
    EXPECT_EQ(header_date_to_seconds(c.text), c.expected) << c.text;
}

TEST_F(DateChoice, FirstPlausibleSourceWinsElseNone) {
  // The latest plausible date is exactly two days after this, 16 November 22:13:20, with that
  // second included. The earliest is 2 January 1970 00:00:00, so the placeholder of 1 January
  // always fails.
  const date_number now = at(2023, 11, 14, 22, 13, 20);
  const std::string placeholder = "Thu Jan  1 00:00:00 1970 UTC";
  const std::string sent_line = "Sat Nov 11 10:00:00 2023 UTC";
  // The header is folded over two lines, and its date is the part after the last semicolon.
  const std::string received_header =
      "Received: from a.example.org\n\tby b.example.org; Fri, 10 Nov 2023 09:00:00 +0000\n";
  struct choice_case {
    const char* name;
    // Only the sources listed here are consulted, in this order. In "a second more is not" the
    // separator text holds a good date, yet the answer is 0 because the list names `date` alone.
    std::vector<date_source> sources;
    std::string separator_text, date_text, received_text;
    date_number expected;
  };
  const choice_case cases[] = {
      {"date first", {date, separator}, sent_line, "Thu, 9 Nov 2023 08:00:00 +0000", "",
       at(2023, 11, 9, 8, 0, 0)},
      {"placeholder separator falls to date", {separator, date}, placeholder,
       "Thu, 9 Nov 2023 08:00:00 +0000", "", at(2023, 11, 9, 8, 0, 0)},
      {"missing date falls to separator", {date, separator}, sent_line, "(no date)", "",
       at(2023, 11, 11, 10, 0, 0)},
      {"unreadable date falls to received", {date, received}, sent_line, "yesterday",
       received_header, at(2023, 11, 10, 9, 0, 0)},
      {"date before 2 January 1970", {date, separator}, sent_line,
       "Thu, 1 Jan 1970 23:59:59 +0000", "", at(2023, 11, 11, 10, 0, 0)},
      {"2 January 1970 is plausible", {date, separator}, sent_line,
       "Fri, 2 Jan 1970 00:00:00 +0000", "", at(1970, 1, 2, 0, 0, 0)},
      {"date in the future", {date, separator}, sent_line, "Fri, 1 Dec 2023 00:00:00 +0000", "",
       at(2023, 11, 11, 10, 0, 0)},
      {"two days ahead is plausible", {date}, sent_line, "Thu, 16 Nov 2023 22:13:20 +0000", "",
       at(2023, 11, 16, 22, 13, 20)},
      {"a second more is not", {date}, sent_line, "Thu, 16 Nov 2023 22:13:21 +0000", "", 0},
      {"none plausible", {date, received}, placeholder, "(no date)", "", 0},
      {"separator alone keeps the placeholder out", {separator}, placeholder, "", "", 0},
      {"received without a semicolon", {received, separator}, sent_line, "",
       "Received: from a.example.org by b.example.org\n", at(2023, 11, 11, 10, 0, 0)},
      {"received after its last semicolon", {received}, sent_line, "",
       "Received: from a; by b; id x; Wed, 8 Nov 2023 07:00:00 +0000\n",
       at(2023, 11, 8, 7, 0, 0)},
  };
  for (const choice_case& c : cases) {
    date_texts texts{c.separator_text, c.date_text, c.received_text};
    EXPECT_EQ(chosen_date(c.sources, texts, now), c.expected) << c.name;
  }
}

TEST(DateSources, SettingTexts) {
  EXPECT_EQ(read_date_sources("date:separator"), (std::vector{date_source::date, date_source::separator}));
  // Blanks and a carriage return around the setting are dropped, and the order of the names is
  // kept.
  EXPECT_EQ(read_date_sources(" received:date \r"),
            (std::vector{date_source::received, date_source::date}));
  EXPECT_EQ(read_date_sources("separator"), std::vector{date_source::separator});
  // One bad part rejects the whole setting: an empty name, a capital letter, a comma for the colon
  // or an unknown word gives no list at all, not a shortened one.
  for (const char* bad : {"", "date:", ":date", "Date", "date,received", "date::separator", "sent"})
    EXPECT_EQ(read_date_sources(bad), std::nullopt) << bad;
  EXPECT_TRUE(separator_only(std::vector{date_source::separator}));
  // A separator in first place is not enough, since a second source could still supply the date.
  EXPECT_FALSE(separator_only(std::vector{date_source::separator, date_source::date}));
}
