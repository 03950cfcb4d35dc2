/*
 * Checks which source gives a message its date, depending on the order in the datefields setting.
 * Two tests write a mailbox to a temporary file, read it into the shared store and collect the
 * dates from there; the last one fills the fields by hand and dates them directly. Settings, store
 * and clock are global, so they are reset before each test.
 */
#include "mailbox/message_dating.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "dates/clock.h"
#include "dates/date_conversion.h"
#include "mailbox/reader.h"
#include "settings/settings.h"
#include "store/store.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

class MessageDating : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    reset_store();
    reset_clock();
    env_.set("TZ", "UTC");
    tzset();
    settings.progress = 0;
    // The three clock values are set separately and must agree: this time falls in 2023, in UTC.
    clock_state.now = 1700000000;  // Tue 14 Nov 2023 22:13:20 UTC
    clock_state.zone_name = "UTC";
    clock_state.current_year = "2023";
  }

  // The dated field of every message of `text` read as a mailbox.
  std::vector<std::int64_t> dates_of(const std::string& text) {
    write_file(dir_.file("mbox"), text);
    ::testing::internal::CaptureStdout();
    read_mailbox(dir_.file("mbox"), false, false);
    ::testing::internal::GetCapturedStdout();
    std::vector<std::int64_t> dates;
    // Messages are numbered from 0 without gaps, so the first null marks the end.
    for (std::int32_t n = 0; fetch_message(n) != nullptr; ++n)
      dates.push_back(fetch_message(n)->fields.dated);
    return dates;
  }

  scoped_env env_;
  scoped_temp_dir dir_;
};

// The first Received header is the one the last server added: its date is
// taken, folded over lines, and never that of a later one; a message
// without one falls back to its separator line.
const char* const received_mailbox =
    "From a@example.org Thu Jan  1 00:00:00 1970\n"
    "Received: from relay.example.org\n"
    "\tby mx.example.org;\n"
    "\tWed, 8 Nov 2023 07:00:00 +0100\n"
    "Received: from a.example.org by relay.example.org; Tue, 7 Nov 2023 06:00:00 +0000\n"
    "Date: Mon, 6 Nov 2023 05:00:00 +0000\n"
    "Subject: one\n"
    "\n"
    "body\n"
    "\n"
    "From b@example.org Fri Nov 10 10:00:00 2023\n"
    "Date: Mon, 6 Nov 2023 05:00:00 +0000\n"
    "Subject: two\n"
    "\n"
    "body\n"
    "\n"
    "From c@example.org Sat Nov 11 11:00:00 2023\n"
    "Received: from relay.example.org by mx.example.org; sometime\n"
    "Received: from a.example.org by relay.example.org; Tue, 7 Nov 2023 06:00:00 +0000\n"
    "Subject: three\n"
    "\n"
    "body\n";

}  // namespace

TEST_F(MessageDating, FirstReceivedHeaderElseTheSeparatorInPlainAndModernMail) {
  for (int mime : {0, 1}) {
    SCOPED_TRACE(mime);
    // SetUp() runs once for both passes, so the store is emptied here too; messages left from the
    // first pass could otherwise be counted again.
    reset_store();
    settings.mime = mime;
    settings.datefields = "received:separator";
    // 07:00 +0100 becomes 06:00 UTC. The third message's first Received header has no readable
    // date, so its separator counts, not the second header's 7 Nov.
    std::vector<std::int64_t> expected = {make_date_number(2023, 11, 8, 6, 0, 0),
                                          make_date_number(2023, 11, 10, 10, 0, 0),
                                          make_date_number(2023, 11, 11, 11, 0, 0)};
    EXPECT_EQ(dates_of(received_mailbox), expected);
  }
}

TEST_F(MessageDating, SeparatorAloneLeavesEveryMessageUndated) {
  settings.datefields = "separator";
  // The separators that serve as a fallback above give 0, the undated value, when listed alone.
  EXPECT_EQ(dates_of(received_mailbox), (std::vector<std::int64_t>{0, 0, 0}));
}

TEST_F(MessageDating, PageValuesDateFromTheirDateHeader) {
  // No Received value is supplied, so the Date header comes next, ahead of the 1970 separator.
  settings.datefields = "received:date:separator";
  message_fields fields;
  fields.fromdate = "Thu Jan  1 00:00:00 1970 UTC";
  fields.date = "Mon, 6 Nov 2023 05:00:00 +0000";
  date_from_page(fields);
  EXPECT_EQ(fields.dated, make_date_number(2023, 11, 6, 5, 0, 0));
}
