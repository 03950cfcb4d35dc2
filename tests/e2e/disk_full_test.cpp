// Runs that cannot write a page: on a full filesystem or over the file size
// limit. The run ends with "Couldn't write", every page that was there
// before is still whole, and no temporary file is left behind.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "e2e/archive_tree.h"
#include "hostile/hostile_fixtures.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

// The room of the small filesystem, and the file size limit used instead
// where no filesystem can be mounted.
constexpr std::size_t small_filesystem_bytes = 256 * 1024;

// A tmpfs of `bytes` mounted on `dir` for the object's lifetime, when this
// process may mount one (root with the right to mount); otherwise nothing.
class small_filesystem {
 public:
  small_filesystem(const std::string& dir, std::size_t bytes) : dir_(dir) {
    std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~small_filesystem() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  small_filesystem(const small_filesystem&) = delete;
  small_filesystem& operator=(const small_filesystem&) = delete;

  bool mounted() const { return mounted_; }

 private:
  std::string dir_;
  bool mounted_ = false;
};

// Runs corvane with `args` and `env`, standard input `input`, and each
// file it writes limited to `file_limit` bytes (0: no limit).
run_result run_with_file_limit(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env,
                               const std::string& input, std::size_t file_limit) {
  process_request request = corvane_process({args, env, input, ""});
  request.file_size_limit = file_limit;
  return run_process(request);
}

// A message of the test mailboxes; `body_bytes` of text in lines of 70.
std::string message(int n, std::size_t body_bytes, const std::string& extra_header = "") {
  std::string text = "From list@x.org Mon Jan  6 1" + std::to_string(n) + ":00:00 1997\n";
  text += "From: Ann <ann@x.org>\nMessage-Id: <m" + std::to_string(n) + "@x.org>\n";
  text += extra_header + "Subject: message " + std::to_string(n) + "\n\n";
  for (std::size_t written = 0; written < body_bytes; written += 70)
    text += std::string(69, static_cast<char>('a' + n)) + "\n";
  return text;
}

// The name and content of every file in `dir`.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : file_names(dir)) files[name] = read_file(dir + "/" + name);
  return files;
}

std::string couldnt_write(const std::string& path) {
  return "corvane: Couldn't write \"" + path + "\".\ncorvane: type \"corvane -z\" for options.\n";
}

class disk_full_test : public testing::Test {
 protected:
  scoped_temp_dir work_;
  std::map<std::string, std::string> env_ = [this] {
    std::map<std::string, std::string> env = quiet_environment(work_.path());
    env["CV_PROGRESS"] = "0";
    return env;
  }();
};

}  // namespace

// An overwriting run meets a page too big for the room left: the run stops
// there, and the archive is exactly what it was.
TEST_F(disk_full_test, FullDiskLeavesTheArchiveAsItWas) {
  std::string dir = work_.file("archive");
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  small_filesystem filesystem(dir, small_filesystem_bytes);
  std::size_t file_limit = filesystem.mounted() ? 0 : small_filesystem_bytes;

  std::string small, with_big_page;
  for (int n = 0; n < 8; ++n) {
    small += message(n, 700);
    with_big_page += message(n, n == 5 ? 2 * small_filesystem_bytes : 700);
  }
  write_file(work_.file("small.mbox"), small);
  write_file(work_.file("big.mbox"), with_big_page);
  run_result first =
      run_with_file_limit({"-m", work_.file("small.mbox"), "-d", dir, "-l", "x"}, env_, "", 0);
  ASSERT_EQ(first.status, 0) << first.err;
  std::map<std::string, std::string> before = snapshot(dir);
  ASSERT_EQ(before.size(), 14u);  // eight pages, four indexes, the header state, the settings

  run_result full = run_with_file_limit(
      {"-x", "-m", work_.file("big.mbox"), "-d", dir, "-l", "x"}, env_, "", file_limit);
  EXPECT_EQ(full.status, 255);
  EXPECT_EQ(full.err, couldnt_write(dir + "/0005.html"));
  EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});
  EXPECT_TRUE(snapshot(dir) == before) << "pages changed";
}

// A new archive meets a page too big for the room left: no archive appears,
// and nothing is left beside where it was to be; an empty folder given for
// it stays empty. With several threads the workers write the pages, and the
// page named is still the first that failed.
TEST_F(disk_full_test, FullDiskLeavesNoPartOfANewArchive) {
  std::string mbox;
  for (int n = 0; n < 40; ++n)
    mbox += message(n, n == 5 || n == 30 ? 2 * small_filesystem_bytes : 700);
  write_file(work_.file("big.mbox"), mbox);
  for (auto [empty_folder, threads] : {std::pair{false, "1"}, {true, "1"}, {false, "2"},
                                       {true, "2"}, {false, "7"}, {true, "7"}}) {
    SCOPED_TRACE(std::string(empty_folder ? "empty folder" : "no folder") + ", threads " +
                 threads);
    env_["CV_THREADS"] = threads;
    std::string dir = work_.file(empty_folder ? "empty" : "absent");
    if (empty_folder) {
      ASSERT_EQ(::mkdir(dir.c_str(), 0750), 0);
    }
    run_result full = run_with_file_limit({"-m", work_.file("big.mbox"), "-d", dir, "-l", "x"},
                                          env_, "", small_filesystem_bytes);
    EXPECT_EQ(full.status, 255);
    EXPECT_EQ(full.err, couldnt_write(dir + "/0005.html"));
    struct stat status;
    EXPECT_EQ(::stat(dir.c_str(), &status) == 0, empty_folder);
    if (empty_folder) {
      EXPECT_EQ(status.st_mode & 07777, 0750u);
    }
    EXPECT_EQ(file_names(dir), std::vector<std::string>{});
    EXPECT_EQ(file_names(work_.path()), (std::vector<std::string>{"big.mbox"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work_.path()),
                            std::filesystem::directory_iterator{}),
              empty_folder ? 2 : 1);
    if (empty_folder) ::rmdir(dir.c_str());
  }
}

// With raw on, a thread's mailbox holds all of its messages: one too big
// to be written ends the run naming it, though later ones could be, whether it was written after the
// pages (one thread) or beside them, and no part of the archive is left.
TEST_F(disk_full_test, ThreadMailboxThatCannotBeWrittenLeavesNoArchive) {
  std::string mbox = message(0, small_filesystem_bytes / 2);
  for (int n = 1; n < 4; ++n) mbox += message(n, small_filesystem_bytes / 2, "In-Reply-To: <m0@x.org>\n");
  // A thread of its own, whose mailbox comes after the one that fails.
  mbox += message(4, 700);
  write_file(work_.file("thread.mbox"), mbox);
  env_["CV_RAW"] = "1";
  for (const char* threads : {"1", "2", "7"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    env_["CV_THREADS"] = threads;
    std::string dir = work_.file("absent");
    run_result full = run_with_file_limit({"-m", work_.file("thread.mbox"), "-d", dir, "-l", "x"},
                                          env_, "", small_filesystem_bytes);
    EXPECT_EQ(full.status, 255);
    EXPECT_EQ(full.err, couldnt_write(dir + "/t/0000.mbox"));
    EXPECT_EQ(file_names(work_.path()), (std::vector<std::string>{"thread.mbox"}));
  }
}

// In update mode the page that gains a Reply link is rewritten whole; when
// the rewrite cannot be written the old page stays, the only copy of its
// message.
TEST_F(disk_full_test, PatchThatCannotBeWrittenKeepsTheOldPage) {
  std::string dir = work_.file("archive");
  write_file(work_.file("two.mbox"), message(0, 3000) + message(1, 100));
  run_result first =
      run_with_file_limit({"-m", work_.file("two.mbox"), "-d", dir, "-l", "x"}, env_, "", 0);
  ASSERT_EQ(first.status, 0) << first.err;
  std::map<std::string, std::string> before = snapshot(dir);
  const std::string& answered_page = before.at("0000.html");

  // Room for the old page and the new one, not for the old page with its
  // two new Reply lines.
  std::size_t file_limit = answered_page.size() + 16;
  write_file(work_.file("reply.mbox"), message(2, 100, "In-Reply-To: <m0@x.org>\n"));
  run_result update = run_with_file_limit({"-u", "-i", "-d", dir, "-l", "x"}, env_,
                                              read_file(work_.file("reply.mbox")), file_limit);
  EXPECT_EQ(update.status, 255);
  EXPECT_EQ(update.err, couldnt_write(dir + "/0000.html"));
  EXPECT_EQ(read_file(dir + "/0000.html"), answered_page);
  EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});
  EXPECT_TRUE(file_exists(dir + "/0002.html"));
}
