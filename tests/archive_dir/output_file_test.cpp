#include "archive_dir/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "settings/settings.h"
#include "support/file_modes.h"
#include "support/temp_dir.h"

namespace {

class OutputFile : public testing::Test {
 protected:
  void SetUp() override { reset_settings(); }

  scoped_temp_dir dir_;
};

}  // namespace

TEST_F(OutputFile, NewFileGetsFilemodeWhateverTheUmaskAndNothingElseIsLeft) {
  scoped_umask mask(077);
  struct {
    const char* label;
    long filemode;
  } cases[] = {{"default", 0644}, {"narrow", 0640}, {"read only", 0444}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    settings.filemode = c.filemode;
    std::string path = dir_.file(std::string(c.label) + ".html");
    publish_file(path, "<p>\n");
    EXPECT_EQ(read_file(path), "<p>\n");
    EXPECT_EQ(mode_of(path), c.filemode);
  }
  EXPECT_EQ(file_names(dir_.path()),
            (std::vector<std::string>{"default.html", "narrow.html", "read only.html"}));
}

TEST_F(OutputFile, ExistingFileIsReplacedWholeAndKeepsItsPermissionBits) {
  std::string path = dir_.file("index.html");
  write_file(path, "old text that is longer than the new one\n");
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  publish_file(path, "new\n");
  EXPECT_EQ(read_file(path), "new\n");
  EXPECT_EQ(mode_of(path), 0604);
  EXPECT_EQ(file_names(dir_.path()), std::vector<std::string>{"index.html"});
}

TEST_F(OutputFile, PartsWrittenInTurnArriveOnlyWhenPublished) {
  std::string path = dir_.file("thread.html");
  write_file(path, "old\n");
  output_file file(path);
  file.write("<ul>\n");
  file.write("");
  file.write(std::string(100000, 'x'));
  file.write("</ul>\n");
  EXPECT_EQ(read_file(path), "old\n");
  file.publish();
  EXPECT_EQ(read_file(path), "<ul>\n" + std::string(100000, 'x') + "</ul>\n");
}

TEST_F(OutputFile, UnpublishedFileLeavesNothingBehind) {
  std::string path = dir_.file("0001.html");
  {
    output_file file(path);
    file.write("half a page");
  }
  write_file(dir_.file("0002.html"), "earlier page\n");
  {
    output_file file(dir_.file("0002.html"));
    file.write("half of its replacement");
  }
  EXPECT_FALSE(file_exists(path));
  EXPECT_EQ(read_file(dir_.file("0002.html")), "earlier page\n");
  EXPECT_EQ(file_names(dir_.path()), std::vector<std::string>{"0002.html"});
}

// Files written from here on can hold at most `bytes`; a write beyond
// fails instead of ending the process.
static void limit_file_size(rlim_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A write that fails beside other files is only noted, and the run ends
// when the file is published, naming it; nothing appears under its name.
TEST_F(OutputFile, NotedWriteFailureEndsTheRunOnPublishing) {
  std::string path = dir_.file("thread.html");
  EXPECT_EXIT(
      {
        limit_file_size(1000);
        output_file file(path);
        file.write_noting_failure(std::string(2000, 'x'));
        file.write_noting_failure("more");
        std::fputs("still running\n", stderr);
        file.publish();
      },
      testing::ExitedWithCode(255), "still running\n.*Couldn't write \".*thread.html\"");
  EXPECT_EQ(file_names(dir_.path()), std::vector<std::string>{});
}

// A file written by a worker of a fresh build gets settings.filemode; a
// failure comes back as the message the run is to end with, and leaves
// nothing of the new file and an existing file as it was.
TEST_F(OutputFile, NewFileFromAWorkerNotesItsFailure) {
  scoped_umask mask(077);
  settings.filemode = 0640;
  std::string path = dir_.file("0001.html");
  new_file_outcome written = write_new_file(path, "<p>\n");
  EXPECT_EQ(written.failure, "");
  EXPECT_EQ(read_file(path), "<p>\n");
  EXPECT_EQ(mode_of(path), 0640);
  EXPECT_EQ(written.identity.size, 4u);
  EXPECT_EQ(written.identity.mode & 07777, 0640u);

  new_file_outcome again = write_new_file(path, "other\n");
  EXPECT_EQ(again.failure, "Couldn't write \"" + path + "\".");
  EXPECT_EQ(read_file(path), "<p>\n");

  std::string too_big = dir_.file("0002.html");
  EXPECT_EXIT(
      {
        limit_file_size(1000);
        new_file_outcome failed = write_new_file(too_big, std::string(2000, 'x'));
        std::exit(failed.failure == "Couldn't write \"" + too_big + "\"." ? 3 : 4);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(file_names(dir_.path()), std::vector<std::string>{"0001.html"});
}
