// The state a volume archive keeps beside its pages is trusted only when it
// is whole: a "volumes.state" edited by hand, or one that names a folder
// outside the archive, is made anew from the pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/link_check.h"
#include "e2e/volume_archive.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"
#include "volumes/volume_catalog.h"

namespace {

namespace fs = std::filesystem;

const std::string fixture = std::string(CORVANE_SOURCE_DIR) + "/tests/e2e/volumes/input.mbox";

}  // namespace

// An update run trusts the volumes' state only while its checksum matches:
// a "volumes.state" whose text was edited but not its checksum line is
// made anew from the pages, and the run gives what it gives from an intact
// state.
TEST(VolumeState, UpdateRunMakesAnEditedStateAnewFromThePages) {
  std::vector<std::string> messages = split_messages(read_file(fixture));
  scoped_temp_dir work;
  std::string first = work.file("first.mbox");
  std::string text;
  for (std::size_t k = 0; k + 1 < messages.size(); ++k) text += messages[k];
  write_file(first, text);
  volume_archive intact, edited;
  ASSERT_EQ(intact.convert(first).status, 0);
  ASSERT_EQ(edited.convert(first).status, 0);
  // The oldest message's time (Fri 31 Dec 1999 23:59:59 UTC), which the
  // volume list shows as the archive's start, moved a year and a half back.
  std::string state = edited.file("volumes.state");
  std::size_t at = state.find("946771199");
  ASSERT_NE(at, std::string::npos) << state;
  write_file(edited.dir() + "/volumes.state", state.replace(at, 9, "900000000"));
  ASSERT_EQ(intact.add(messages.back()).status, 0);
  run_result update = edited.add(messages.back());
  ASSERT_EQ(update.status, 0) << update.err;
  const std::string start = "<b>Starting:</b> <i>Fri 31 Dec 1999 - 23:59:59 UTC</i>";
  EXPECT_NE(edited.file("index.html").find(start), std::string::npos);
  std::map<std::string, std::string> expected = intact.files(), got = edited.files();
  std::erase_if(expected, [](const auto& file) { return is_state(file.first); });
  std::erase_if(got, [](const auto& file) { return is_state(file.first); });
  EXPECT_EQ(got, expected);
}

// A state that names a volume folder outside the archive (any name
// starting with ".") is not trusted even with a matching checksum: a
// rebuild (-x) removes the folders of the volumes it no longer has, and
// must not reach the files beside the archive.
TEST(VolumeState, StateNamingAFolderOutsideTheArchiveIsNotTrusted) {
  for (const char* name : {"..", ".", ".hidden"}) {
    SCOPED_TRACE(name);
    volume_archive archive;
    ASSERT_EQ(archive.convert(fixture).status, 0);
    std::string beside = fs::path(archive.dir()).parent_path().string();
    const std::vector<std::string> files{"index.html",   "date.html",   "thread.html",
                                         "subject.html", "author.html", "volume.state"};
    for (const std::string& file : files) write_file(beside + "/" + file, "not the archive's\n");
    fs::create_directory(archive.dir() + "/.hidden");
    for (const std::string& file : files)
      write_file(archive.dir() + "/.hidden/" + file, "not the archive's\n");
    std::optional<volume_catalog> catalog = load_volume_catalog(archive.dir());
    ASSERT_TRUE(catalog);
    catalog->volumes.front().name = name;
    write_file(archive.dir() + "/volumes.state", volume_catalog_text(*catalog));
    run_result rebuild = archive.convert(fixture, {"-x"});
    ASSERT_EQ(rebuild.status, 0) << rebuild.err;
    for (const std::string& file : files) {
      EXPECT_EQ(read_file(beside + "/" + file), "not the archive's\n") << file;
      EXPECT_EQ(read_file(archive.dir() + "/.hidden/" + file), "not the archive's\n") << file;
    }
    EXPECT_EQ(broken_links(archive.dir()), std::vector<std::string>{});
  }
}
