#include "raw/thread_mailboxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_dir/files.h"
#include "mailbox/from_quoting.h"
#include "settings/settings.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace {

// A separator line of `who`, in the form thread mailboxes keep as it is.
std::string from(const std::string& who, const char* line_end = "\n") {
  return "From " + who + "@x Mon Mar  2 08:00:00 2026" + line_end;
}

}  // namespace

class ThreadMailboxes : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    reset_store();
    make_archive_dir(dir_.file("t"));
  }

  // Adds message n, kept as sent with `separator` and `text` unless the
  // separator is empty.
  void add(std::int32_t n, const std::string& separator, const std::string& text) {
    insert_message(n, message_fields{}, message_body{});
    if (!separator.empty()) keep_raw_message(n, separator, text);
    store.last_message_number = n;
  }

  std::string mailbox(const std::vector<std::int32_t>& members) {
    saved_messages messages(dir_.path());
    std::string out;
    append_thread_mailbox(out, members, messages);
    return out;
  }

  scoped_temp_dir dir_;
};

TEST_F(ThreadMailboxes, MailboxNames) {
  for (const char* name : {"0000.mbox", "12345.mbox"})
    EXPECT_TRUE(is_thread_mailbox_name(name)) << name;
  for (const char* name : {"000.mbox", "0000.txt", "0a00.mbox", ".mbox", "0000.mbox~"})
    EXPECT_FALSE(is_thread_mailbox_name(name)) << name;
}

// Members in the order given, each after its separator line and quoted as
// mboxrd, with LF line ends; a text without a last line end gets one, so
// the next separator begins a line.
TEST_F(ThreadMailboxes, MembersAfterTheirSeparatorsQuotedAsMboxrd) {
  add(0, from("a"), "S: 0\n\nFrom here\n>From there\n\n");
  add(1, from("b", "\r\n"), "S: 1\r\n\r\nend");
  add(2, from("c"), "S: 2\n\n");
  EXPECT_EQ(mailbox({2, 0, 1}), from("c") + "S: 2\n\n" + from("a") +
                                    "S: 0\n\n>From here\n>>From there\n\n" + from("b") +
                                    "S: 1\n\nend\n");
}

// An update run finds older messages in their saved files, with the lines
// of the separator files, or the stand-in line where that is missing; a
// message without a saved file is left out.
TEST_F(ThreadMailboxes, OlderMessagesComeFromTheArchive) {
  add(0, "", "");
  add(1, "", "");
  add(2, "", "");
  add(3, from("new"), "S: 3\n");
  write_file(dir_.file("0000.txt"), "S: 0\n");
  write_file(dir_.file("0001.txt"), "S: 1\n");
  write_file(dir_.file("t/separators-0.txt"), from("old") + "\n");
  EXPECT_EQ(mailbox({0, 1, 2, 3}), from("old") + "S: 0\n" + std::string(stand_in_separator) +
                                       "S: 1\n" + from("new") + "S: 3\n");
}

namespace {

// A thread map from threads written "0 1 | 2": the members of each thread,
// its first message first.
thread_map map_of(const std::vector<std::vector<std::int32_t>>& threads) {
  thread_map map;
  for (const std::vector<std::int32_t>& members : threads) {
    for (std::int32_t n : members) {
      if (map.first.size() <= static_cast<std::size_t>(n)) map.first.resize(n + 1, -1);
      if (map.begin.size() <= static_cast<std::size_t>(n)) map.begin.resize(n + 1, -1);
      map.first[n] = members.front();
    }
    map.begin[members.front()] = static_cast<std::int32_t>(map.order.size());
    map.order.insert(map.order.end(), members.begin(), members.end());
    map.order.push_back(-1);
  }
  return map;
}

}  // namespace

// A normal run writes every thread's mailbox and the separator file, and
// removes the mailboxes and separator files it did not write; other files
// of the folder stay.
TEST_F(ThreadMailboxes, NormalRunWritesEveryThreadAndRemovesOthers) {
  for (std::int32_t n = 0; n < 3; ++n) add(n, from(std::to_string(n)), "S\n");
  for (const char* name : {"t/0000.mbox", "t/0005.mbox", "t/separators-9.txt", "t/notes.txt"})
    write_file(dir_.file(name), "old\n");
  write_thread_mailboxes(dir_.path(), map_of({{0, 1}, {2}}));
  EXPECT_EQ(directory_names(dir_.file("t")),
            (std::vector<std::string>{"0000.mbox", "0002.mbox", "notes.txt", "separators-0.txt"}));
  EXPECT_EQ(read_file(dir_.file("t/0000.mbox")), from("0") + "S\n" + from("1") + "S\n");
  EXPECT_EQ(read_file(dir_.file("t/separators-0.txt")), from("0") + from("1") + from("2"));
}

// An update run rewrites the mailboxes whose members changed, removes
// those of threads that are gone and leaves the others alone.
TEST_F(ThreadMailboxes, UpdateRunRewritesOnlyChangedThreads) {
  for (std::int32_t n = 0; n < 5; ++n) {
    add(n, n == 4 ? from("4") : "", "S4\n");
    write_file(dir_.file("000" + std::to_string(n) + ".txt"), "S" + std::to_string(n) + "\n");
  }
  write_file(dir_.file("t/separators-0.txt"), from("0") + from("1") + from("2") + from("3"));
  for (const char* name : {"t/0000.mbox", "t/0002.mbox", "t/0003.mbox"})
    write_file(dir_.file(name), "old\n");
  // Message 4 answers 2 and takes 3, which answered a message not there
  // before, into its thread.
  update_thread_mailboxes(dir_.path(), map_of({{0, 1}, {2}, {3}}), map_of({{0, 1}, {2, 4, 3}}), 4);
  EXPECT_EQ(directory_names(dir_.file("t")),
            (std::vector<std::string>{"0000.mbox", "0002.mbox", "separators-0.txt"}));
  EXPECT_EQ(read_file(dir_.file("t/0000.mbox")), "old\n");
  EXPECT_EQ(read_file(dir_.file("t/0002.mbox")),
            from("2") + "S2\n" + from("4") + "S4\n" + from("3") + "S3\n");
  EXPECT_EQ(read_file(dir_.file("t/separators-0.txt")),
            from("0") + from("1") + from("2") + from("3") + from("4"));
}
