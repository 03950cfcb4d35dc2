#include "input/mailbox_input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "settings/settings.h"
#include "support/compress.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* mark = "\xEF\xBB\xBF";

// All that the input gives, then what finish() says, behind "|".
std::string read_through(mailbox_input& input) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(input.fd(), buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  return text + "|" + input.finish();
}

}  // namespace

TEST(MailboxInput, PlainFilesAreReadAsTheyAre) {
  reset_settings();
  scoped_temp_dir dir;
  write_file(dir.file("mbox"), std::string(mark) + "From a\n");
  mailbox_input input(dir.file("mbox"), false);
  EXPECT_TRUE(input.is_plain_file());
  EXPECT_EQ(read_through(input), std::string(mark) + "From a\n|");
}

// Through the pipe: a compressed file decompressed; a folder of mailbox
// files one after another, a line end put where one lacks it, with modern
// mail a byte-order mark left out at each file's start.
TEST(MailboxInput, CompressedFilesAndFoldersComeThroughThePipe) {
  scoped_temp_dir dir;
  write_file(dir.file("mbox.gz"), compressed(std::string(mark) + "From a\nx\n", compression::gzip));
  std::string folder = dir.file("lists");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  write_file(folder + "/list-2", std::string(mark) + "From b\ny");
  write_file(folder + "/list-10", compressed(std::string(mark) + "From c\nz\n", compression::xz));
  write_file(folder + "/list-1", "");
  struct {
    const char* label;
    std::string path;
    int mime;
    std::string expected;
  } cases[] = {
      {"gzip", dir.file("mbox.gz"), 0, std::string(mark) + "From a\nx\n|"},
      {"gzip, modern mail", dir.file("mbox.gz"), 1, "From a\nx\n|"},
      {"a folder", folder, 0, std::string(mark) + "From b\ny\n" + mark + "From c\nz\n|"},
      {"a folder, modern mail", folder, 1, "From b\ny\nFrom c\nz\n|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    reset_settings();
    settings.mime = c.mime;
    mailbox_input input(c.path, false);
    EXPECT_EQ(input.error(), "");
    EXPECT_FALSE(input.is_plain_file());
    EXPECT_EQ(read_through(input), c.expected);
  }
  reset_settings();
}

// A reader that stops early: the thread filling the pipe stops too.
TEST(MailboxInput, StopsWhenTheReaderStopsEarly) {
  reset_settings();
  scoped_temp_dir dir;
  std::string big(8 * 1024 * 1024, 'x');
  write_file(dir.file("big.zst"), compressed(big, compression::zstd));
  mailbox_input input(dir.file("big.zst"), false);
  char byte;
  ASSERT_EQ(::read(input.fd(), &byte, 1), 1);
}  // the destructor must not wait for a reader that never comes
