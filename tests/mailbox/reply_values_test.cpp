// The reader keeps what a reply link names where the fields do not hold it
// whole: the id of a Message-Id header in any letter case, a subject past
// max_subject.
#include <gtest/gtest.h>

#include <string>

#include "dates/clock.h"
#include "mailbox/reader.h"
#include "settings/settings.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace {

// Reads the one message `headers` makes with the settings given; gives its
// reply values as "id|subject", or "(none)".
std::string reply_values_read(const std::string& headers, int mime, int hide,
                              const std::string& replyto = "list@x.org") {
  reset_settings();
  reset_store();
  reset_clock();
  settings.progress = 0;
  settings.mime = mime;
  settings.hideaddresses = hide;
  settings.replyto = replyto;
  scoped_temp_dir dir;
  write_file(dir.file("mbox"), "From joe@x.org Sun Jan 12 10:23:45 1997\n" + headers + "\nText.\n");
  read_mailbox(dir.file("mbox"), false, false);
  const reply_values* values = fetch_reply_values(0);
  std::string out = values == nullptr ? "(none)" : std::string(values->msgid) + "|" + std::string(values->subject);
  reset_settings();
  reset_store();
  return out;
}

}  // namespace

TEST(ReplyValues, KeptWhereTheFieldsDoNotHoldThemWhole) {
  const std::string subject150(150, 's');
  const std::string id90 = std::string(80, 'i') + "@x.org";
  struct {
    const char* label;
    std::string headers;
    int mime;
    int hide;
    std::string expected;
  } cases[] = {
      {"plain id and subject", "Message-Id: <a@x.org>\nSubject: Hi\n", 0, 0, "(none)"},
      {"capital D in plain mail", "Message-ID: <a@x.org>\nSubject: Hi\n", 0, 0, "a@x.org|"},
      {"small letters in plain mail", "message-id: <a@x.org>\n", 0, 0, "a@x.org|"},
      {"the last id header counts", "Message-ID: <a@x.org>\nMESSAGE-ID: <b@x.org>\n", 0, 0, "b@x.org|"},
      {"capital D in modern mail", "Message-ID: <a@x.org>\nSubject: Hi\n", 1, 0, "(none)"},
      {"long id, plain mail", "Message-ID: <" + id90 + ">\n", 0, 0, id90 + "|"},
      {"long id, modern mail, folded", "Message-ID:\n <" + id90 + ">\n", 1, 0, id90 + "|"},
      {"subject of 99", "Subject: " + subject150.substr(0, 99) + "\n", 0, 0, "(none)"},
      {"subject of 100", "Subject: " + subject150.substr(0, 100) + "\n", 0, 0, "|" + subject150.substr(0, 100)},
      {"subject of 150, plain mail", "Subject: " + subject150 + "\n", 0, 0, "|" + subject150},
      {"subject in other case, plain mail", "SUBJECT: " + subject150 + "\n", 0, 0, "(none)"},
      {"encoded subject of 150, modern mail", "Subject: =?utf-8?q?" + subject150 + "?=\n", 1, 0,
       "|" + subject150},
      {"hidden addresses in the subject", "Subject: " + subject150 + " ann@x.org\n", 0, 1,
       "|" + subject150 + " ann at x.org"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(reply_values_read(c.headers, c.mime, c.hide), c.expected);
  }
  // Without a reply link nothing is kept.
  EXPECT_EQ(reply_values_read("Message-ID: <a@x.org>\nSubject: " + subject150 + "\n", 0, 0, "NONE"), "(none)");
}
