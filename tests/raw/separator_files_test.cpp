/*
 * Checks the files that keep each message's separator line, a thousand to a file: message n has
 * line n % 1000 of file n / 1000. Lines are set one at a time by set_separator, written in bulk
 * from the store by write_separator_files, and read back by separator_reader. A message without a
 * separator keeps an empty line, so that later lines stay at their positions.
 */
#include "raw/separator_files.h"

#include <gtest/gtest.h>

#include <string>

#include "archive_dir/files.h"
#include "settings/settings.h"
#include "store/store.h"
#include "support/temp_dir.h"

class SeparatorFiles : public ::testing::Test {
 protected:
  // Settings and store are global and would carry over from the test before. The names under test
  // begin with "t/", so that folder is made first.
  void SetUp() override {
    reset_settings();
    reset_store();
    make_archive_dir(dir_.file("t"));
  }

  std::string file(std::int32_t n) const { return read_file(dir_.file(separator_file_name(n))); }

  scoped_temp_dir dir_;
};

TEST_F(SeparatorFiles, NamesHoldAThousandMessagesEach) {
  EXPECT_EQ(separator_file_name(0), "t/separators-0.txt");
  EXPECT_EQ(separator_file_name(999), "t/separators-0.txt");
  EXPECT_EQ(separator_file_name(1000), "t/separators-1.txt");
  EXPECT_EQ(separator_file_name(123456), "t/separators-123.txt");
  for (const char* name : {"separators-0.txt", "separators-17.txt"}) EXPECT_TRUE(is_separator_file_name(name)) << name;
  for (const char* name : {"separators-.txt", "separators-1a.txt", "separators-1.mbox", "0001.txt", "xseparators-1.txt"})
    EXPECT_FALSE(is_separator_file_name(name)) << name;
}

// Setting a line keeps the lines before it, makes empty ones where lines
// are missing, and drops those after it (an archive's messages end there).
TEST_F(SeparatorFiles, SetLineKeepsTheLinesBeforeIt) {
  struct {
    const char* label;
    std::string before;  // the file, or "missing"
    std::int32_t n;
    std::string after;
  } cases[] = {
      {"new file", "missing", 0, "From c\n"},
      {"appended", "From a\nFrom b\n", 2, "From a\nFrom b\nFrom c\n"},
      {"missing lines empty", "From a\n", 3, "From a\n\n\nFrom c\n"},
      {"later lines dropped", "From a\nFrom b\nFrom x\n", 1, "From a\nFrom c\n"},
      {"cut last line", "From a\nFrom b", 2, "From a\n\nFrom c\n"},
      {"second file", "missing", 1002, "\n\nFrom c\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = dir_.file(separator_file_name(c.n));
    // All cases but the last use the same file, so what the case before left must go.
    std::remove(path.c_str());
    if (c.before != "missing") write_file(path, c.before);
    set_separator(dir_.path(), c.n, "From c\n");
    EXPECT_EQ(file(c.n), c.after);
  }
}

TEST_F(SeparatorFiles, ReaderGivesEachMessagesLine) {
  write_file(dir_.file("t/separators-0.txt"), "From a\r\n\nFrom c\n" + std::string("From d"));
  write_file(dir_.file("t/separators-1.txt"), "From k\n");
  separator_reader reader(dir_.path());
  // An empty line, a last line without its line end, a line past the end, a missing file and a
  // negative number all give "".
  struct {
    std::int32_t n;
    const char* line;
  } cases[] = {{0, "From a\r\n"}, {1, ""}, {2, "From c\n"}, {3, ""}, {4, ""},
               {1000, "From k\n"}, {2000, ""}, {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(reader.separator(c.n), c.line) << c.n;
}

TEST_F(SeparatorFiles, WritesTheStoresLines) {
  for (std::int32_t n = 0; n < 1002; ++n) {
    insert_message(n, message_fields{}, message_body{});
    if (n != 1) keep_raw_message(n, "From " + std::to_string(n) + "\n", "text");
  }
  std::set<std::string> written;
  // 1001 is the last message number, not a count, so message 1001 is still written. The names put
  // into the set are relative to the archive directory.
  write_separator_files(dir_.path(), 1001, written);
  EXPECT_EQ(written, (std::set<std::string>{"t/separators-0.txt", "t/separators-1.txt"}));
  EXPECT_TRUE(file(0).starts_with("From 0\n\nFrom 2\n"));
  EXPECT_TRUE(file(0).ends_with("From 998\nFrom 999\n"));
  EXPECT_EQ(file(1000), "From 1000\nFrom 1001\n");
}
