// Mail already archived is left out with skipduplicates: a message whose
// Message-ID and body (line ends as LF, blank lines at its end aside) are
// those of one in the archive, or of one earlier in the same input.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/volume_archive.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"

namespace {

const std::string fixture = std::string(CORVANE_SOURCE_DIR) + "/tests/e2e/volumes/threads.mbox";

std::string joined(const std::vector<std::string>& messages) {
  std::string text;
  for (const std::string& message : messages) text += message;
  return text;
}

// `message` with its body's last line changed.
std::string other_body(std::string message) {
  std::size_t end = message.find_last_not_of('\n');
  return message.insert(end + 1, " (edited)");
}

// `message` without its Message-ID line.
std::string without_id(std::string message) {
  std::size_t at = message.find("\nMessage-Id:");
  return message.erase(at + 1, message.find('\n', at + 1) - at);
}

std::size_t page_count(const volume_archive& archive) {
  std::size_t pages = 0;
  for (const auto& [name, text] : archive.files())
    if (name.size() == 9 && name.ends_with(".html") && name[0] >= '0' && name[0] <= '9') ++pages;
  return pages;
}

// The files of the archive but those that record file identities; the
// record of its messages is kept.
std::map<std::string, std::string> pages_and_indexes(const volume_archive& archive) {
  std::map<std::string, std::string> files = archive.files();
  std::erase_if(files, [](const auto& file) {
    return is_state(file.first) && file.first != "sums.state";
  });
  return files;
}


}  // namespace

// The rest of the mailbox given twice, message by message, flat and in
// monthly volumes: the second time changes no byte of the archive, state
// files included.
TEST(Duplicates, MailGivenTwiceLeavesTheArchiveAsTheFirstTime) {
  std::vector<std::string> messages = split_messages(read_file(fixture));
  for (std::string volume : {"0", "month"}) {
    SCOPED_TRACE(volume);
    scoped_temp_dir work;
    write_file(work.file("first.mbox"), joined({messages.begin(), messages.begin() + 4}));
    volume_archive archive({{"CV_VOLUME", volume}, {"CV_SKIPDUPLICATES", "1"}});
    ASSERT_EQ(archive.convert(work.file("first.mbox")).status, 0);
    for (std::size_t k = 4; k < messages.size(); ++k) ASSERT_EQ(archive.add(messages[k]).status, 0);
    std::map<std::string, std::string> once = archive.files();
    for (const std::string& message : messages) {
      run_result again = archive.add(message);
      ASSERT_EQ(again.status, 0) << again.err;
    }
    EXPECT_EQ(differing_files(once, archive.files()), "");
  }
}

// A copy with another body, and a message without an id given twice, are
// archived; the same message with CR LF line ends or without the blank
// line a mailbox puts before the next message is left out.
TEST(Duplicates, OnlyTheSameIdAndBodyAreLeftOut) {
  std::vector<std::string> messages = split_messages(read_file(fixture));
  scoped_temp_dir work;
  write_file(work.file("first.mbox"), joined({messages.begin(), messages.begin() + 3}));
  volume_archive archive(std::map<std::string, std::string>{{"CV_SKIPDUPLICATES", "1"}});
  ASSERT_EQ(archive.convert(work.file("first.mbox")).status, 0);
  std::string crlf;
  for (char c : messages[1]) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string tight = messages[2].substr(0, messages[2].size() - 1);
  struct {
    const char* what;
    std::string message;
    std::size_t pages_after;
  } cases[] = {
      {"the same message", messages[0], 3},
      {"with CR LF line ends", crlf, 3},
      {"without the blank line at its end", tight, 3},
      {"another body", other_body(messages[0]), 4},
      {"that copy again", other_body(messages[0]), 4},
      {"no id", without_id(messages[3]), 5},
      {"no id again", without_id(messages[3]), 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run_result update = archive.add(c.message);
    ASSERT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(page_count(archive), c.pages_after);
  }
}

// In a normal run the copies inside the mailbox are archived once: the
// mailbox twice over gives the archive of the mailbox once, read by one
// thread or in parts side by side, and the progress text says how many
// were left out.
TEST(Duplicates, CopiesInOneMailboxAreArchivedOnce) {
  std::string mailbox = read_file(fixture);
  scoped_temp_dir work;
  write_file(work.file("once.mbox"), mailbox);
  write_file(work.file("twice.mbox"), mailbox + mailbox);
  volume_archive once(std::map<std::string, std::string>{{"CV_SKIPDUPLICATES", "1"}});
  ASSERT_EQ(once.convert(work.file("once.mbox")).status, 0);
  for (std::string threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    volume_archive twice({{"CV_SKIPDUPLICATES", "1"}, {"CV_THREADS", threads}});
    twice.env()["CV_PROGRESS"] = "1";
    run_result run = twice.convert(work.file("twice.mbox"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Skipped 11 duplicate articles.\n"), std::string::npos) << run.out;
    EXPECT_EQ(differing_files(pages_and_indexes(once), pages_and_indexes(twice)), "");
  }
}

// Once an archive keeps the record, a run without skipduplicates still
// adds to it, so a later run with it knows that message; an archive made
// without the setting gets no record at all.
TEST(Duplicates, TheRecordFollowsEveryRunOnceItExists) {
  std::vector<std::string> messages = split_messages(read_file(fixture));
  scoped_temp_dir work;
  write_file(work.file("first.mbox"), messages[0]);
  volume_archive plain, kept(std::map<std::string, std::string>{{"CV_SKIPDUPLICATES", "1"}});
  ASSERT_EQ(plain.convert(work.file("first.mbox")).status, 0);
  ASSERT_EQ(plain.add(messages[1]).status, 0);
  EXPECT_FALSE(file_exists(plain.dir() + "/sums.state"));
  ASSERT_EQ(kept.convert(work.file("first.mbox")).status, 0);
  kept.env().erase("CV_SKIPDUPLICATES");
  ASSERT_EQ(kept.add(messages[1]).status, 0);
  kept.env()["CV_SKIPDUPLICATES"] = "1";
  ASSERT_EQ(kept.add(messages[1]).status, 0);
  EXPECT_EQ(page_count(kept), 2u);
}

// A record that is not one ends the run before anything is written.
TEST(Duplicates, ADamagedRecordEndsTheRunAndChangesNothing) {
  std::vector<std::string> messages = split_messages(read_file(fixture));
  scoped_temp_dir work;
  write_file(work.file("first.mbox"), messages[0]);
  volume_archive archive(std::map<std::string, std::string>{{"CV_SKIPDUPLICATES", "1"}});
  ASSERT_EQ(archive.convert(work.file("first.mbox")).status, 0);
  write_file(archive.dir() + "/sums.state", "cvsums1\nshort");
  std::map<std::string, std::string> before = archive.files();
  run_result update = archive.add(messages[1]);
  EXPECT_EQ(update.status, 255);
  EXPECT_EQ(update.err, "corvane: The record of the archive's messages \"" + archive.dir() +
                            "/sums.state\" is damaged; remove it, or rebuild the archive with -x.\n"
                            "corvane: type \"corvane -z\" for options.\n");
  EXPECT_EQ(differing_files(before, archive.files()), "");
}
