/*
 * Checks how a mail folder becomes an ordered list of files: the name order that understands
 * numbers, the delivery time taken from a file name, and the choice between Maildir, MH and a
 * folder of mailbox files. The first two tests call the helpers for order and time on plain
 * strings. The other two build real folders in a temporary directory, pass them to read_folder and
 * compare the kind and the sequence of files it gives, with the changing root cut off the paths.
 */
#include "input/mail_folders.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// The files of `contents` as paths below `root`, each behind its time
// when `with_times`.
std::vector<std::string> listed(const folder_contents& contents, const std::string& root,
                                bool with_times) {
  std::vector<std::string> files;
  for (const folder_file& file : contents.files) {
    // The extra one drops the slash after the root: with the root "/t/mail", the path
    // "/t/mail/cur/x" becomes "cur/x".
    std::string path = file.path.substr(root.size() + 1);
    files.push_back(with_times ? std::to_string(file.time) + " " + path : path);
  }
  return files;
}

// ASSERT_EQ needs a function returning void, and a failure leaves only this helper, so the calling
// test carries on.
void make_folder(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

}  // namespace

TEST(MailFolders, NaturalOrderComparesNumbersAsNumbers) {
  std::vector<std::string> sorted = {"", "01", "1", "2", "9", "10", "2005-April", "2005-June",
                                     "2005-May", "file2", "file10", "file10a", "file10b", "filex"};
  // Each pair is tried both ways round and each name against itself, so the order must be strict:
  // "01" comes before "1" although both stand for one, and no name is less than itself.
  for (std::size_t i = 0; i < sorted.size(); ++i)
    for (std::size_t j = 0; j < sorted.size(); ++j)
      EXPECT_EQ(natural_less(sorted[i], sorted[j]), i < j) << sorted[i] << " < " << sorted[j];
}

// The digits must open the name and a dot must follow them, so "123" alone has no time. Ten digits
// are accepted, sixteen are refused.
TEST(MailFolders, MaildirTimeIsTheSecondsANameBeginsWith) {
  EXPECT_EQ(maildir_time("1234567890.M1P2.host:2,S"), 1234567890);
  EXPECT_EQ(maildir_time("7.x"), 7);
  EXPECT_EQ(maildir_time("x123.host"), std::nullopt);
  EXPECT_EQ(maildir_time("123"), std::nullopt);
  EXPECT_EQ(maildir_time(".123.x"), std::nullopt);
  EXPECT_EQ(maildir_time("1234567890123456.x"), std::nullopt);
}

// cur/ and new/ in the order of delivery times, ties by name; tmp/ and
// dot files are never read; a name without a time counts with the file's
// modification time.
TEST(MailFolders, MaildirMessagesComeInDeliveryOrder) {
  scoped_temp_dir dir;
  std::string root = dir.file("mail");
  // The empty name comes first because it makes the root, which must exist before mkdir can make
  // the other three in it.
  for (const char* folder : {"", "/cur", "/new", "/tmp"}) make_folder(root + folder);
  for (const char* file : {"/cur/300.b.host:2,S", "/cur/300.a.host;2,", "/new/100.c.host",
                           "/new/200.d.host!2,", "/cur/.hidden", "/tmp/50.e.host", "/cur/dovecot-uidlist"})
    write_file(root + file, "Subject: s\n\nx\n");
  // The entries are the access and the modification time. 250 lies between the named times 200 and
  // 300, so the file's place in the list shows that its modification time was used.
  struct timespec times[2] = {{250, 0}, {250, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (root + "/cur/dovecot-uidlist").c_str(), times, 0), 0);
  std::optional<folder_contents> contents = read_folder(root);
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->kind, folder_kind::maildir);
  EXPECT_EQ(listed(*contents, root, true),
            (std::vector<std::string>{"100 new/100.c.host", "200 new/200.d.host!2,",
                                      "250 cur/dovecot-uidlist", "300 cur/300.a.host;2,",
                                      "300 cur/300.b.host:2,S"}));
}

TEST(MailFolders, FoldersOfEachKindAndOfNone) {
  // The two texts differ only in the leading From line, which is what marks a file as a mailbox
  // here.
  std::string message = "Subject: s\n\nx\n";
  std::string mailbox = "From a@x.org Mon Jun 15 08:05:09 1998\n" + message;
  // No kind means that read_folder must give nothing. Numbered files that begin with From lines
  // are MH only beside .mh_sequences, otherwise mailboxes. One visible file that does not fit,
  // such as README among mailboxes, rules out the whole folder, while dot files and subfolders are
  // passed over and an empty file still counts as a mailbox.
  struct {
    const char* label;
    std::vector<std::pair<std::string, std::string>> files;  // "name/" makes a folder
    std::optional<folder_kind> kind;
    std::vector<std::string> listed;
  } cases[] = {
      {"mailbox files in natural order",
       {{"list-10.txt", mailbox}, {"list-9.txt", "\xEF\xBB\xBF" + mailbox}, {"list-11.gz", "\x1F\x8B rest"},
        {"empty", ""}, {".hidden", "x"}, {"sub/", ""}},
       folder_kind::mailboxes,
       {"empty", "list-9.txt", "list-10.txt", "list-11.gz"}},
      {"MH in number order",
       {{"10", message}, {"9", message}, {"100", message}, {",3", message}, {"#4", message},
        {".mh_sequences", "cur: 9\n"}, {"sub/", ""}},
       folder_kind::mh,
       {"9", "10", "100"}},
      {"MH whose messages begin with From lines",
       {{"1", mailbox}, {"2", mailbox}, {".mh_sequences", ""}},
       folder_kind::mh,
       {"1", "2"}},
      {"numbered mailbox files", {{"1", mailbox}, {"2", mailbox}}, folder_kind::mailboxes, {"1", "2"}},
      {"a file that is no mailbox among mailboxes", {{"a.mbox", mailbox}, {"README", "notes\n"}},
       std::nullopt, {}},
      {"a named file among numbered messages", {{"1", message}, {"notes", message}}, std::nullopt, {}},
      {"only dot files and folders", {{".x", mailbox}, {"sub/", ""}}, std::nullopt, {}},
      {"nothing", {}, std::nullopt, {}},
      {"cur/ without new/", {{"cur/", ""}, {"tmp/", ""}}, std::nullopt, {}},
  };
  scoped_temp_dir dir;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets a numbered folder of its own, so that no files of an earlier case change the
    // kind found.
    std::string root = dir.file(std::to_string(n++));
    make_folder(root);
    for (const auto& [name, text] : c.files) {
      if (name.ends_with("/"))
        make_folder(root + "/" + name.substr(0, name.size() - 1));
      else
        write_file(root + "/" + name, text);
    }
    std::optional<folder_contents> contents = read_folder(root);
    // This has to be fatal: past it both optionals are set or both are empty, so the check of
    // contents below also covers *c.kind.
    ASSERT_EQ(contents.has_value(), c.kind.has_value());
    if (!contents) continue;
    EXPECT_EQ(contents->kind, *c.kind);
    EXPECT_EQ(listed(*contents, root, false), c.listed);
  }
}
