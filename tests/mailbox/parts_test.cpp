// A mailbox file read in parts side by side gives the store, the count
// shown and the left-out messages of one reader over the whole file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dates/clock.h"
#include "mailbox/body_reread.h"
#include "mailbox/part_starts.h"
#include "mailbox/reader.h"
#include "settings/settings.h"
#include "store/store.h"
#include "support/fixture_mailboxes.h"
#include "support/temp_dir.h"

namespace {

// Every field, body line and text as sent of every message in the store.
std::string store_contents() {
  std::string all;
  for (std::int32_t n = 0; n <= store.last_message_number; ++n) {
    const message_entry* message = fetch_message(n);
    const message_fields& f = message->fields;
    for (const std::string* field :
         {&f.date, &f.name, &f.email, &f.msgid, &f.subject, &f.inreplyto, &f.fromdate})
      all += *field + "|";
    for (body_line line : body_of(*message)) {
      all += line.starts_line ? "+" : "-";
      all += line.text;
    }
    all += "at " + std::to_string(message->input_start) + "+" +
           std::to_string(message->input_length) + " ";
    if (const raw_message* raw = fetch_raw_message(n))
      all += "raw:" + std::string(raw->separator) + std::string(raw->text);
    all += "#\n";
  }
  return all;
}

class MailboxParts : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    reset_clock();
    clock_state.zone_name = "GMT";
    clock_state.current_year = "2024";
  }

  // The store, count shown and number left out after reading `path` with
  // `workers` readers, bodies kept or left in the file.
  std::string read_with(const std::string& path, unsigned workers, bool in_file) {
    reset_store();
    ::testing::internal::CaptureStdout();
    std::int32_t left_out = read_mailbox(path, false, false, in_file ? 0 : UINT64_MAX, workers);
    std::string shown = ::testing::internal::GetCapturedStdout();
    return shown + "\nleft out " + std::to_string(left_out) + "\n" + store_contents();
  }

  scoped_temp_dir dir_;
};

}  // namespace

// Hard cases cut into parts: messages refused, forwarded separator lines,
// CR LF messages, a first message without a separator line, raw texts and
// hidden addresses; a mailbox of many messages, so that every count shown
// and every part boundary matter; and one whose last header block never
// ends.
TEST_F(MailboxParts, PartsReadSideBySideGiveWhatOneReaderGives) {
  std::vector<std::string> mailboxes = fixture_mailboxes();
  std::string many = dir_.file("many");
  std::string text;
  for (int i = 0; i < 2500; ++i) {
    std::string n = std::to_string(i);
    text += "From u" + n + "@x.org Mon Jan  6 10:00:00 1997\n";
    text += i % 7 == 3 ? "X-No-Archive: yes\n" : "";
    text += "Subject: m" + n + "\nMessage-Id: <" + n + "@x>\n\n";
    text += i % 11 == 0 ? "Forwarded message:\nFrom a@b Mon Jan  6 09:00:00 1997\n" : "";
    text += "body " + n + "\n\n";
  }
  write_file(many, text);
  mailboxes.push_back(many);
  // The file ends inside a header block: that message is dropped, and the
  // tenth count, shown at its separator line, is not the last part's end.
  // No empty line comes before that line, so the tenth message and the
  // dropped one are in one part.
  std::string cut = dir_.file("cut");
  text.clear();
  for (int i = 0; i < 10; ++i)
    text += "From u@x.org Mon Jan  6 10:00:00 1997\nSubject: c" + std::to_string(i) + "\n\nbody\n" +
            (i < 9 ? "\n" : "");
  write_file(cut, text + "From v@x.org Mon Jan  6 11:00:00 1997\nSubject: no end\n");
  mailboxes.push_back(cut);
  struct {
    const char* label;
    int mime, noarchive, raw, hide;
  } setups[] = {{"plain", 0, 0, 0, 0}, {"modern", 1, 0, 0, 0}, {"refusals", 0, 1, 0, 0},
                {"raw, hidden", 0, 1, 2, 1}, {"modern raw", 1, 0, 1, 0}};
  for (const auto& setup : setups) {
    settings.mime = setup.mime;
    settings.noarchive = setup.noarchive;
    settings.raw = setup.raw;
    settings.hideaddresses = setup.hide;
    settings.progress = 1;
    for (const std::string& path : mailboxes) {
      SCOPED_TRACE(std::string(setup.label) + ": " + path);
      for (bool in_file : {false, true}) {
        std::string one = read_with(path, 1, in_file);
        for (unsigned workers : {2u, 3u, 7u})
          EXPECT_EQ(read_with(path, workers, in_file), one)
              << workers << " workers, bodies in the file " << in_file;
      }
    }
  }
}

// Parts begin only at separator lines right after an empty line ("\n\n"
// then "From "), never after a line of blanks or a CR LF empty line, and
// never twice at one place.
TEST_F(MailboxParts, PartsBeginAfterEmptyLines) {
  struct {
    const char* label;
    std::string text;
    unsigned parts;
    std::vector<std::uint64_t> starts;
  } cases[] = {
      {"one part asked", "From a\n\nx\n\nFrom b\n\ny\n", 1, {0}},
      {"halves", "From a\n\nx\n\nFrom b\n\ny\n", 2, {0, 11}},
      {"more parts than messages", "From a\n\nx\n\nFrom b\n\ny\n", 7, {0, 11}},
      {"no empty line before", "From a\n\nx\nFrom b\n\ny\n\n", 2, {0}},
      {"blank line before", "From a\n\nx\n \nFrom b\n\ny\n", 2, {0}},
      {"CR LF empty line", "From a\r\n\r\nx\r\n\r\nFrom b\r\n", 2, {0}},
      {"From without blank", "From a\n\nxxxxxx\n\nFromage\n\n", 2, {0}},
      {"first after the share", "From a\n\n\n\nFrom b\n\nFrom c\n\nFrom d\n", 2, {0, 18}},
      {"empty file", "", 3, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = dir_.file("parts");
    write_file(path, c.text);
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(part_starts(fd, c.text.size(), c.parts), c.starts);
    ::close(fd);
  }
}
