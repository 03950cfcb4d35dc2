// The permission bits of every folder and file an archive is made of: a
// normal run with every feature that writes files of its own (volumes,
// attachments, search, feed, raw, the theme's stylesheet), then a delivery
// that opens a new volume, each under a chosen umask.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/file_modes.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string source_file(const std::string& relative) {
  return std::string(CORVANE_SOURCE_DIR) + "/" + relative;
}

// A message of a later month than the fixture's, with an attachment.
const char* const delivery =
    "From ada@lists.example.org Tue Apr  7 10:00:00 2020\n"
    "From: Ada <ada@lists.example.org>\n"
    "Subject: the April notes\n"
    "Date: Tue, 7 Apr 2020 10:00:00 +0000\n"
    "Message-ID: <april@lists.example.org>\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"cut\"\n"
    "\n"
    "--cut\n"
    "Content-Type: text/plain\n"
    "\n"
    "The notes are attached.\n"
    "--cut\n"
    "Content-Type: application/octet-stream; name=\"notes.bin\"\n"
    "Content-Disposition: attachment; filename=\"notes.bin\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "bm90ZXM=\n"
    "--cut--\n";

// Every entry of `dir` (the folder itself too) whose bits are not
// `dir_mode` for a folder or `file_mode` for a file, with its bits.
std::vector<std::string> other_modes(const std::string& dir, int dir_mode, int file_mode) {
  std::vector<std::string> found;
  auto check = [&](const fs::path& path) {
    int wanted = fs::is_directory(path) ? dir_mode : file_mode;
    int mode = mode_of(path.string());
    if (mode != wanted) found.push_back(path.lexically_relative(dir).string() + " " + std::to_string(mode));
  };
  check(dir);
  for (const auto& entry : fs::recursive_directory_iterator(dir)) check(entry.path());
  return found;
}

}  // namespace

TEST(FileModes, EveryFolderAndFileGetsTheModeSettingsWhateverTheUmask) {
  struct {
    const char* label;
    mode_t umask;
    std::map<std::string, std::string> env;
    int dir_mode, file_mode;
  } cases[] = {
      {"defaults, umask 022", 022, {}, 0755, 0644},
      {"defaults, umask 077", 077, {}, 0755, 0644},
      {"defaults, umask 0", 0, {}, 0755, 0644},
      {"filemode 0600", 022, {{"CV_FILEMODE", "0600"}}, 0755, 0600},
      {"both set, wider than the umask", 077, {{"CV_DIRMODE", "0775"}, {"CV_FILEMODE", "0664"}},
       0775, 0664},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    scoped_temp_dir home, work;
    std::map<std::string, std::string> env = quiet_environment(home.path());
    for (const auto& [name, value] : std::map<std::string, std::string>{
             {"CV_MIME", "1"}, {"CV_VOLUME", "month"}, {"CV_SEARCH", "1"}, {"CV_FEED", "1"},
             {"CV_RAW", "1"}, {"CV_THEME", "1"}})
      env[name] = value;
    for (const auto& [name, value] : c.env) env[name] = value;
    std::string dir = work.file("out");
    {
      scoped_umask mask(c.umask);
      run_result built = run_corvane(
          {{"-c", "NONE", "-m", source_file("tests/e2e/mime/input.mbox"), "-d", dir}, env, "", ""});
      ASSERT_EQ(built.status, 0) << built.err;
      run_result delivered = run_corvane({{"-c", "NONE", "-u", "-i", "-d", dir}, env, delivery, ""});
      ASSERT_EQ(delivered.status, 0) << delivered.err;
    }
    // The delivery made the files this test is about: a volume, an attachment.
    ASSERT_TRUE(file_exists(dir + "/2020-04/index.html"));
    ASSERT_TRUE(file_exists(dir + "/0010-1.bin"));
    EXPECT_EQ(other_modes(dir, c.dir_mode, c.file_mode), std::vector<std::string>{});
  }
}
