// Bodies left in the mailbox file and read again when wanted are the bodies
// the reader would have kept, line for line and piece for piece.
#include "mailbox/body_reread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dates/clock.h"
#include "mailbox/reader.h"
#include "settings/settings.h"
#include "store/store.h"
#include "support/fixture_mailboxes.h"
#include "support/temp_dir.h"

namespace {

// Every line of every body of the store, "+" before a line that starts a
// physical line and "-" before a later piece; messages end with "#".
std::string store_bodies(bool from_file) {
  std::string all;
  for (std::int32_t n = 0; n <= store.last_message_number; ++n) {
    const message_entry* message = fetch_message(n);
    EXPECT_EQ(message->input_length != 0, from_file) << "message " << n;
    for (body_line line : body_of(*message)) {
      all += line.starts_line ? "+" : "-";
      all += line.text;
      all += "|";
    }
    all += "#\n";
  }
  return all;
}

class BodyReread : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    reset_clock();
    settings.progress = 0;
  }

  // The bodies of the mailbox at `path` as kept by the reader and as read
  // again from the file.
  std::pair<std::string, std::string> both_ways(const std::string& path) {
    reset_store();
    read_mailbox(path, false, false, UINT64_MAX);
    std::string kept = store_bodies(false);
    reset_store();
    read_mailbox(path, false, false, 0);
    return {kept, store_bodies(true)};
  }

  scoped_temp_dir dir_;
};

// The fixtures hold what makes reading hard: CR LF and mixed line ends, NUL
// bytes, lines longer than a piece, forwarded separator lines, a first
// message without a separator line, blank lines at the end, MIME.
TEST_F(BodyReread, BodiesReadAgainEqualTheKeptOnes) {
  std::vector<std::string> mailboxes = fixture_mailboxes();
  std::string forwarded = dir_.file("forwarded");
  write_file(forwarded,
             "From a@x Mon Jan  6 10:00:00 1997\nSubject: one\n\nForwarded message:\n"
             "From b@x Mon Jan  6 09:00:00 1997\ninside\n\n\n"
             "From c@x Mon Jan  6 11:00:00 1997\r\nSubject: two\r\n\r\nbody\r\n\r\n"
             // Only the last piece of a long line counts as the line before
             // a separator line.
             "Forwarded message:" + std::string(990, 'x') + "\r\n"
             "From d@x Mon Jan  6 12:00:00 1997\r\nSubject: three\r\n\r\n" +
                 std::string(981, 'y') + "Forwarded message:\r\n"
             "From e@x Mon Jan  6 13:00:00 1997\nSubject: four\n\n" + std::string(981, 'y') +
                 "Forwarded message:\n"
             "From f@x Mon Jan  6 14:00:00 1997\nSubject: five\n\nForwarded message:\r\n"
             "From g@x Mon Jan  6 15:00:00 1997\nSubject: six\n\nend\n");
  mailboxes.push_back(forwarded);
  // Bodies are read again a stretch of the file at a time: many messages
  // of many sizes, one longer than a stretch and one longer than a read
  // block, with CR LF lines and NUL bytes.
  std::string many = dir_.file("many");
  std::string text;
  for (int i = 0; i < 400; ++i) {
    std::string n = std::to_string(i);
    std::string end = i % 5 == 0 ? "\r\n" : "\n";
    text += "From u" + n + "@x.org Mon Jan  6 10:00:00 1997" + end + "Subject: m" + n + end + end;
    std::size_t lines = i == 100 ? 2000 : i == 300 ? 50000 : static_cast<std::size_t>(i % 40);
    for (std::size_t k = 0; k < lines; ++k)
      text += "line " + std::to_string(k) + (k % 97 == 5 ? std::string("\0", 1) : "") +
              " of message " + n + end;
    text += end;
  }
  write_file(many, text);
  mailboxes.push_back(many);
  for (int mime : {0, 1}) {
    settings.mime = mime;
    for (const std::string& path : mailboxes) {
      SCOPED_TRACE(path + ", mime " + std::to_string(mime));
      auto [kept, read_again] = both_ways(path);
      EXPECT_GT(store.last_message_number, -1);
      EXPECT_EQ(kept, read_again);
    }
  }
}

// Every message as sent, "<separator>|<text>#" each, the text as the
// saved message file gets it.
std::string sent_texts(bool from_file) {
  std::string all;
  for (std::int32_t n = 0; n <= store.last_message_number; ++n) {
    const raw_message* raw = fetch_raw_message(n);
    if (raw == nullptr) {
      all += "-#";
      continue;
    }
    EXPECT_EQ(raw->in_mailbox, from_file) << "message " << n;
    all += std::string(raw->separator) + "|" + sent_text_of(*fetch_message(n), *raw) + "#\n";
  }
  return all;
}

// Texts as sent read again from the mailbox file are the texts the reader
// would have kept: quoting undone in either form, CR LF ends and NUL
// bytes, separator lines longer than a piece, a first message without a
// separator line whose header block holds one later, addresses hidden,
// a byte-order mark before the first line; read by one reader and in
// parts.
TEST_F(BodyReread, SentTextsReadAgainEqualTheKeptOnes) {
  std::vector<std::string> mailboxes = fixture_mailboxes();
  const std::string nul(1, '\0');
  const std::string a = "From a@x.org Mon Jan  6 10:00:00 1997\n";
  const std::vector<std::string> texts = {
      a + "Received: from x\nSubject: q\n\n>From here\n>>From there\n> From not\n\n" +
          "From b@x.org Mon Jan  6 11:00:00 1997\r\nSubject: crlf\r\n\r\nx" + nul +
          "y\r\n>From z\r\n\r\n" + "From " + std::string(1200, 'j') +
          "@x.org Mon Jan  6 12:00:00 1997\nSubject: long\n\n" + std::string(1500, '>') +
          "From deep\n" + std::string(998, '>') + "From at the edge\n",
      "Subject: first without\n" + a + "\nbody mail ann@y.org\n>From q\n\n" + a + a +
          "Subject: two separators\n\nend without newline",
      "\xef\xbb\xbf" + a + "Subject: marked\n\n>From m\n",
  };
  for (const std::string& text : texts) {
    mailboxes.push_back(dir_.file("sent" + std::to_string(mailboxes.size())));
    write_file(mailboxes.back(), text);
  }
  for (int raw : {1, 2})
    for (int hide : {0, 1})
      for (int mime : {0, 1})
        for (unsigned workers : {1u, 3u}) {
          settings.raw = raw;
          settings.hideaddresses = hide;
          settings.mime = mime;
          for (const std::string& path : mailboxes) {
            SCOPED_TRACE(path + ", raw " + std::to_string(raw) + ", hide " + std::to_string(hide) +
                         ", mime " + std::to_string(mime) + ", workers " + std::to_string(workers));
            settings.mbox = path;
            reset_store();
            read_mailbox(path, false, false, UINT64_MAX, workers);
            std::string kept = sent_texts(false);
            reset_store();
            read_mailbox(path, false, false, 0, workers);
            EXPECT_EQ(kept, sent_texts(true));
          }
        }
}

// A mailbox cut short after it was read no longer holds its messages: the
// run ends instead of showing a body it does not have.
TEST_F(BodyReread, MailboxCutShortEndsTheRun) {
  std::string path = dir_.file("mbox");
  write_file(path, "From a@x Mon Jan  6 10:00:00 1997\nSubject: one\n\nbody of one\n\n"
                   "From b@x Mon Jan  6 11:00:00 1997\nSubject: two\n\nbody of two\n");
  settings.mbox = path;
  reset_store();
  read_mailbox(path, false, false, 0);
  ASSERT_EQ(::truncate(path.c_str(), 70), 0);
  EXPECT_EQ(body_of(*fetch_message(0)).count, 4u);
  EXPECT_EXIT(body_of(*fetch_message(1)), testing::ExitedWithCode(255),
              "Couldn't read mail archive");
}

// A mailbox rewritten in place after it was read, its size unchanged, no
// longer holds the message read: the run ends instead of showing what the
// bytes hold now.
TEST_F(BodyReread, MailboxRewrittenEndsTheRun) {
  const std::string first = "From a@x Mon Jan  6 10:00:00 1997\nSubject: one\n\nbody of one\n\n";
  const std::string second = "From b@x Mon Jan  6 11:00:00 1997\nSubject: two\n\nbody of two\n";
  struct {
    const char* label;
    std::string now;  // the second message's bytes now, as long as before
  } cases[] = {
      {"header block never ends",
       "From b@x Mon Jan  6 11:00:00 1997\nSubject: two\nXbody of two\n"},
      {"two messages", "From b@x Mon Jan  6 11:00:00 1997\nSubject: two\n\nFrom c@x\n\nb\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(c.now.size(), second.size());
    std::string path = dir_.file("mbox");
    write_file(path, first + second);
    settings.mbox = path;
    reset_store();
    read_mailbox(path, false, false, 0);
    write_file(path, first + c.now);
    EXPECT_EQ(body_of(*fetch_message(0)).count, 4u);
    EXPECT_EXIT(body_of(*fetch_message(1)), testing::ExitedWithCode(255),
                "Couldn't read mail archive");
  }
}

}  // namespace
