#include "archive_dir/fresh_build.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/shown_path.h"
#include "e2e/archive_tree.h"
#include "settings/settings.h"
#include "support/file_modes.h"
#include "support/temp_dir.h"

namespace {

class FreshBuild : public testing::Test {
 protected:
  void SetUp() override { reset_settings(); }

  // Everything directly in the test's folder, files and folders, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  scoped_temp_dir dir_;
};

}  // namespace

// A build into a missing folder or an empty one of the user's is written
// beside it, shown under the archive's name, and appears whole at the end.
TEST_F(FreshBuild, WritesBesideTheArchiveAndRenamesAtTheEnd) {
  for (bool empty_folder : {false, true}) {
    SCOPED_TRACE(empty_folder ? "empty folder" : "no folder");
    std::string archive = dir_.file(empty_folder ? "empty" : "absent");
    if (empty_folder) {
      ASSERT_EQ(::mkdir(archive.c_str(), 0750), 0);
    }
    std::string folder = begin_fresh_build(archive + "/");
    ASSERT_TRUE(building_fresh());
    ASSERT_NE(folder, archive + "/");
    EXPECT_EQ(folder.back(), '/');
    make_archive_dir(folder, false);
    publish_file(path_in_dir(folder, "0000.html"), "page\n");
    EXPECT_EQ(shown_path(path_in_dir(folder, "0000.html")), archive + "/0000.html");
    EXPECT_EQ(file_names(archive), std::vector<std::string>{});
    finish_fresh_build();
    EXPECT_FALSE(building_fresh());
    EXPECT_EQ(file_names(archive), std::vector<std::string>{"0000.html"});
    EXPECT_EQ(mode_of(archive), empty_folder ? 0750 : settings.dirmode);
    EXPECT_EQ(shown_path(path_in_dir(folder, "0000.html")), path_in_dir(folder, "0000.html"));
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"absent", "empty"}));
}

// Where replacing the folder could lose something, the archive is built in
// place: a folder with a file, a link to an empty folder.
TEST_F(FreshBuild, BuildsInPlaceWhereReplacingCouldLoseSomething) {
  std::string full = dir_.file("full");
  ASSERT_EQ(::mkdir(full.c_str(), 0755), 0);
  write_file(full + "/keep", "x");
  EXPECT_EQ(begin_fresh_build(full), full);
  EXPECT_FALSE(building_fresh());

  std::string target = dir_.file("target");
  ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
  std::string link = dir_.file("link");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(begin_fresh_build(link), link);
  EXPECT_FALSE(building_fresh());
  finish_fresh_build();
  EXPECT_EQ(entries(), (std::vector<std::string>{"full", "link", "target"}));
}

// The folder of a run that died is removed by the next build beside it;
// that of a run still going is left alone.
TEST_F(FreshBuild, RemovesFoldersOfDeadRunsOnly) {
  // No process has a number this high (the kernel's limit is 2^22).
  std::string dead = dir_.file(".archive.corvane-new-999999999");
  std::string living = dir_.file(".archive.corvane-new-1");
  for (const std::string& folder : {dead, living}) {
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    write_file(folder + "/0000.html", "half");
  }
  std::string folder = begin_fresh_build(dir_.file("archive"));
  make_archive_dir(folder, false);
  finish_fresh_build();
  EXPECT_EQ(entries(), (std::vector<std::string>{".archive.corvane-new-1", "archive"}));
}
