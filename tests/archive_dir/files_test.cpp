/*
 * Tests making the archive directory, telling files from directories, and joining paths. The
 * MakeArchiveDir tests check the resulting mode together with the output, each in a temporary
 * folder and from reset settings.
 */
#include "archive_dir/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "settings/settings.h"
#include "support/file_modes.h"
#include "support/temp_dir.h"

namespace {

const std::string fatal_hint = "corvane: type \"corvane -z\" for options.\n";

class MakeArchiveDir : public testing::Test {
 protected:
  // Tests change dirmode and progress, which are global and would otherwise carry over to the next
  // test.
  void SetUp() override { reset_settings(); }

  // Makes `dir`; gives what was written to standard output.
  std::string make(const std::string& dir) {
    testing::internal::CaptureStdout();
    make_archive_dir(dir);
    return testing::internal::GetCapturedStdout();
  }

  scoped_temp_dir temp_;
};

}  // namespace

TEST_F(MakeArchiveDir, NewDirectoryGetsDirmodeWhateverTheUmask) {
  // This umask would cut 0755 down to 0700, so the mode checked below cannot come from a plain
  // mkdir.
  scoped_umask mask(077);
  std::string dir = temp_.file("out");
  EXPECT_EQ(make(dir), "Creating directory \"" + dir + "\", mode 755.\n");
  EXPECT_EQ(mode_of(dir), 0755);

  settings.dirmode = 0750;
  settings.progress = 0;
  EXPECT_EQ(make(temp_.file("quiet")), "");
  EXPECT_EQ(mode_of(temp_.file("quiet")), 0750);
}

TEST_F(MakeArchiveDir, ExistingDirectoryIsLeftAlone) {
  std::string dir = temp_.file("out");
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  // Sets the bits whatever the umask; 0700 differs from the default 755, so a changed mode would
  // show.
  ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
  EXPECT_EQ(make(dir), "");
  EXPECT_EQ(mode_of(dir), 0700);
}

TEST_F(MakeArchiveDir, PathThatCannotBeADirectoryEndsTheRun) {
  write_file(temp_.file("file"), "x");
  // Two ways to fail: a regular file has the name, or the parent folder is missing.
  for (const std::string& dir : {temp_.file("file"), temp_.file("missing/out")}) {
    SCOPED_TRACE(dir);
    // The call runs in a child process, so ending the run does not end the test; Eq compares the
    // whole error output.
    EXPECT_EXIT(
        make_archive_dir(dir), testing::ExitedWithCode(255),
        testing::Eq("corvane: Couldn't create archive directory \"" + dir + "\".\n" + fatal_hint));
  }
  // The missing parent must not have been created on the way.
  EXPECT_FALSE(file_exists(temp_.file("missing")));
}

TEST(FileTests, TypesOfPaths) {
  scoped_temp_dir temp;
  write_file(temp.file("file"), "x");
  ASSERT_EQ(::mkdir(temp.file("dir").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("file", temp.file("link-to-file").c_str()), 0);
  ASSERT_EQ(::symlink("dir", temp.file("link-to-dir").c_str()), 0);
  // Links count as what they lead to, so one that leads nowhere is neither directory nor file.
  ASSERT_EQ(::symlink("gone", temp.file("dangling").c_str()), 0);
  struct {
    const char* name;
    bool directory;
    bool regular;
  } cases[] = {
      {"file", false, true},         {"dir", true, false},         {"missing", false, false},
      {"link-to-file", false, true}, {"link-to-dir", true, false}, {"dangling", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_directory(temp.file(c.name)), c.directory) << c.name;
    EXPECT_EQ(is_regular_file(temp.file(c.name)), c.regular) << c.name;
  }
}

TEST(FileTests, PathInDir) {
  EXPECT_EQ(path_in_dir("out", "0000.html"), "out/0000.html");
  // A slash already at the end is not doubled.
  EXPECT_EQ(path_in_dir("out/", "0000.html"), "out/0000.html");
}
