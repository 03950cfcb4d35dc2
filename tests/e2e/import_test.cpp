// Mail as people have it: the same messages as an mbox, compressed in each
// format (from a file and from standard input), as a Maildir, as an MH
// folder and as a folder of mailbox files give the same archive, byte for
// byte. Broken input ends the run before anything is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "support/compress.h"
#include "support/run_binary.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"

namespace {

// One message of the fixture: its separator line, its text as a mail
// program keeps it in a file of its own (no separator line, "From " lines
// unquoted, no empty line after it), and the time its separator gives.
struct stored_message {
  std::string separator;
  std::string text;
  std::int64_t time = 0;
};

std::int64_t separator_time(const std::string& separator) {
  std::tm parts{};
  std::size_t date = separator.find(' ', 5) + 1;
  ::strptime(separator.c_str() + date, "%a %b %d %H:%M:%S %Y", &parts);
  return static_cast<std::int64_t>(::timegm(&parts));
}

// The basic fixture's messages in the order they were delivered, which is
// the order a Maildir gives.
std::vector<stored_message> fixture_messages() {
  std::vector<stored_message> messages;
  for (const std::string& message :
       split_messages(read_file(std::string(CORVANE_SOURCE_DIR) + "/tests/e2e/basic/input.mbox"))) {
    std::size_t first_end = message.find('\n') + 1;
    stored_message stored{message.substr(0, first_end), "", separator_time(message)};
    std::string text = message.substr(first_end);
    while (text.ends_with("\n\n")) text.pop_back();
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
      if (text.compare(at, 6, ">From ") == 0) text.erase(at, 1);
      if (text.find('\n', at) == std::string::npos) break;
    }
    stored.text = text;
    messages.push_back(stored);
  }
  std::stable_sort(messages.begin(), messages.end(),
                   [](const stored_message& a, const stored_message& b) { return a.time < b.time; });
  return messages;
}

// The messages from `first` to before `last` as an mbox: each behind its
// separator line, "From " lines quoted, an empty line after each.
std::string as_mbox(const std::vector<stored_message>& messages, std::size_t first, std::size_t last) {
  std::string mbox;
  for (std::size_t m = first; m < last; ++m) {
    mbox += messages[m].separator;
    std::string text = messages[m].text;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
      if (text.compare(at, 5, "From ") == 0) text.insert(at, ">");
      if (text.find('\n', at) == std::string::npos) break;
    }
    mbox += text + "\n";
  }
  return mbox;
}

void make_folder(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

void set_modified(const std::string& path, std::int64_t time) {
  struct timespec times[2] = {{static_cast<std::time_t>(time), 0}, {static_cast<std::time_t>(time), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A Maildir of the messages: some read (cur/, with flags), some new, and
// files that are never read (tmp/, dot files).
std::string write_maildir(const scoped_temp_dir& work, const std::vector<stored_message>& messages) {
  std::string root = work.file("Maildir");
  for (const char* folder : {"", "/cur", "/new", "/tmp"}) make_folder(root + folder);
  for (std::size_t m = 0; m < messages.size(); ++m) {
    std::string name = std::to_string(messages[m].time) + ".M" + std::to_string(m) + "P42.host";
    write_file(root + (m % 2 == 0 ? "/cur/" + name + ":2,S" : "/new/" + name), messages[m].text);
  }
  write_file(root + "/tmp/1.M9P9.host", "Subject: half delivered\n\ncanary\n");
  write_file(root + "/cur/.keep", "Subject: hidden\n\ncanary\n");
  return root;
}

// An MH folder: messages numbered from 8 on, so that "10" follows "9",
// their files' times those of their separator lines, beside MH's own
// files and a removed message.
std::string write_mh(const scoped_temp_dir& work, const std::vector<stored_message>& messages) {
  std::string root = work.file("mh");
  make_folder(root);
  for (std::size_t m = 0; m < messages.size(); ++m) {
    std::string path = root + "/" + std::to_string(m + 8);
    write_file(path, messages[m].text);
    set_modified(path, messages[m].time);
  }
  write_file(root + "/.mh_sequences", "unseen: 9-10\n");
  write_file(root + "/,3", "Subject: removed\n\ncanary\n");
  make_folder(root + "/sub");
  return root;
}

// Mailbox files as a list's archive keeps them, numbered so that "10"
// follows "9": a gzip file, a bzip2 file and a plain one.
std::string write_monthly(const scoped_temp_dir& work, const std::vector<stored_message>& messages) {
  std::string root = work.file("monthly");
  make_folder(root);
  std::size_t third = messages.size() / 3;
  write_file(root + "/list-9.txt.gz", compressed(as_mbox(messages, 0, third), compression::gzip));
  write_file(root + "/list-10.txt.bz2",
             compressed(as_mbox(messages, third, 2 * third), compression::bzip2));
  write_file(root + "/list-11.txt", as_mbox(messages, 2 * third, messages.size()));
  return root;
}

run_result convert(const std::string& home, const std::string& mbox, const std::string& dir,
                   const std::string& input = "") {
  std::vector<std::string> args{"-c", "NONE", "-d", dir, "-l", "basic"};
  if (mbox.empty())
    args.push_back("-i");
  else
    args.insert(args.end(), {"-m", mbox});
  std::map<std::string, std::string> env = quiet_environment(home);
  env["CV_RAW"] = "1";  // the archive then holds every separator line too
  return run_corvane({args, env, input, ""});
}

}  // namespace

TEST(Import, EveryFormOfTheSameMessagesGivesTheSameArchive) {
  scoped_temp_dir home, work;
  std::vector<stored_message> messages = fixture_messages();
  ASSERT_EQ(messages.size(), 7u);
  std::string mbox = as_mbox(messages, 0, messages.size());
  write_file(work.file("mbox"), mbox);
  std::string expected = work.file("from-mbox");
  run_result plain = convert(home.path(), work.file("mbox"), expected);
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(file_names(expected).size(), 7u + 7u + 6u);  // pages, raw texts, indexes, states

  struct {
    const char* label;
    std::string mbox;   // empty: standard input
    std::string input;  // what standard input holds
  } cases[] = {
      {"gzip", work.file("gzip"), ""},
      {"bzip2", work.file("bzip2"), ""},
      {"xz", work.file("xz"), ""},
      {"zstd", work.file("zstd"), ""},
      {"gzip on standard input", "", compressed(mbox, compression::gzip)},
      {"Maildir", write_maildir(work, messages), ""},
      {"MH", write_mh(work, messages), ""},
      {"a folder of mailbox files", write_monthly(work, messages), ""},
  };
  write_file(work.file("gzip"), compressed(mbox, compression::gzip));
  write_file(work.file("bzip2"), compressed(mbox, compression::bzip2));
  write_file(work.file("xz"), compressed(mbox, compression::xz));
  write_file(work.file("zstd"), compressed(mbox, compression::zstd));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string dir = work.file(std::string("out-") + c.label);
    run_result result = convert(home.path(), c.mbox, dir, c.input);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(compare_trees(expected, dir, {}), "");
  }
}

// A compressed file cut short, alone or in a folder of mailboxes, and a
// folder of no kind read: the run ends with a message naming it, and the
// output directory is as it was, or still missing.
TEST(Import, BrokenInputEndsTheRunBeforeAnythingIsWritten) {
  scoped_temp_dir home, work;
  std::string mbox = as_mbox(fixture_messages(), 0, 7);
  std::string gzip = compressed(mbox, compression::gzip);
  write_file(work.file("cut.gz"), gzip.substr(0, gzip.size() * 2 / 3));
  std::string folder = work.file("lists");
  make_folder(folder);
  write_file(folder + "/1.txt", mbox);
  write_file(folder + "/2.txt.gz", gzip.substr(0, gzip.size() - 4));
  std::string neither = work.file("neither");
  make_folder(neither);
  write_file(neither + "/notes.txt", "not mail\n");
  struct {
    const char* label;
    std::string mbox;
    std::string message;
  } cases[] = {
      {"a gzip file cut short", work.file("cut.gz"),
       "corvane: Couldn't read mail archive \"" + work.file("cut.gz") +
           "\": its compressed data is damaged or cut short.\n"},
      {"a file of a folder cut short", folder,
       "corvane: Couldn't read mail archive \"" + folder + "/2.txt.gz" +
           "\": its compressed data is damaged or cut short.\n"},
      {"a folder of no kind", neither,
       "corvane: Couldn't read mail archive \"" + neither +
           "\": a folder must be a Maildir (cur/ and new/), an MH folder (numbered files) or a "
           "folder of mailbox files.\n"},
  };
  std::string archive = work.file("archive");
  write_file(work.file("mbox"), mbox);
  ASSERT_EQ(convert(home.path(), work.file("mbox"), archive).status, 0);
  std::string before = work.file("before");
  ASSERT_EQ(convert(home.path(), work.file("mbox"), before).status, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    run_result into_new = convert(home.path(), c.mbox, work.file("new"));
    EXPECT_NE(into_new.status, 0);
    EXPECT_TRUE(into_new.err.starts_with(c.message)) << into_new.err;
    EXPECT_FALSE(file_exists(work.file("new")));
    run_result into_archive = convert(home.path(), c.mbox, archive);
    EXPECT_NE(into_archive.status, 0);
    EXPECT_EQ(compare_trees(before, archive, {}), "");
  }
}
