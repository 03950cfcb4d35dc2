// An update run with append adds every message of its input, in order, and
// leaves the archive byte for byte as one update run per message leaves
// it; it publishes the archive whole at the end, or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/volume_archive.h"
#include "support/compress.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using file_map = std::map<std::string, std::string>;

const std::string fixture = std::string(CORVANE_SOURCE_DIR) + "/tests/e2e/volumes/threads.mbox";

std::string joined(const std::vector<std::string>& messages) {
  std::string text;
  for (const std::string& message : messages) text += message;
  return text;
}

// The files of an archive but the tables that record each page's file
// identity (inode and time), which differ from copy to copy.
file_map without_identities(file_map files) {
  std::erase_if(files, [](const auto& file) {
    return file.first.ends_with("headers.state") || file.first.ends_with("volume.state");
  });
  return files;
}


// The entries beside the archive's folder: a batch leaves none behind.
std::vector<std::string> beside(const volume_archive& archive) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(archive.dir()).parent_path()))
    names.push_back(entry.path().filename().string());
  return names;
}

run_result append(volume_archive& archive, const std::string& mailbox) {
  archive.env()["CV_APPEND"] = "1";
  run_result run = archive.add(mailbox);
  archive.env().erase("CV_APPEND");
  return run;
}

const std::map<std::string, std::string> every_feature = {
    {"CV_MIME", "1"}, {"CV_SEARCH", "1"}, {"CV_FEED", "1"}, {"CV_THEME", "1"},
    {"CV_RAW", "1"},  {"CV_REPLYTO", "list@example.org"}};

}  // namespace

// The archive of the first messages, given the others in one batch,
// equals the same archive given them by one update run each: flat and in
// monthly volumes, in the old reading, with mime and with every feature
// on; for a batch after the rest of the mailbox, one that starts a new
// volume and answers messages of an older one, and one that brings the
// parent of a reply archived already, joining it to its thread.
TEST(Batch, OneBatchEqualsOneUpdateRunPerMessage) {
  std::vector<std::string> messages = split_messages(read_file(fixture));
  ASSERT_EQ(messages.size(), 11u);
  struct {
    const char* what;
    std::vector<std::size_t> first;
  } splits[] = {
      {"the rest of the mailbox", {0, 1, 2, 3}},
      {"a new volume answering the older one", {2, 7, 10}},
      {"the parent of a reply archived already", {0, 1, 2, 3, 4}},
  };
  struct {
    const char* what;
    std::map<std::string, std::string> env;
  } readings[] = {
      {"flat", {{"CV_VOLUME", "0"}}},
      {"monthly", {}},
      {"flat, mime", {{"CV_VOLUME", "0"}, {"CV_MIME", "1"}}},
      {"monthly, mime", {{"CV_MIME", "1"}}},
      {"flat, every feature", every_feature},
      {"monthly, every feature", every_feature},
  };
  readings[4].env["CV_VOLUME"] = "0";
  for (const auto& split : splits) {
    for (const auto& reading : readings) {
      SCOPED_TRACE(std::string(split.what) + "; " + reading.what);
      std::vector<std::string> first, rest;
      for (std::size_t k = 0; k < messages.size(); ++k) {
        bool in_first = std::find(split.first.begin(), split.first.end(), k) != split.first.end();
        (in_first ? first : rest).push_back(messages[k]);
      }
      scoped_temp_dir work;
      write_file(work.file("first.mbox"), joined(first));
      volume_archive each(reading.env), batch(reading.env);
      ASSERT_EQ(each.convert(work.file("first.mbox")).status, 0);
      ASSERT_EQ(batch.convert(work.file("first.mbox")).status, 0);
      for (const std::string& message : rest) {
        run_result one = each.add(message);
        ASSERT_EQ(one.status, 0) << one.err;
      }
      run_result all = append(batch, joined(rest));
      ASSERT_EQ(all.status, 0) << all.err;
      EXPECT_EQ(differing_files(without_identities(each.files()), without_identities(batch.files())),
                "");
      EXPECT_EQ(beside(batch), std::vector<std::string>{"out"});
    }
  }
}

// A batch into a folder that does not exist yet starts the archive as a
// normal run's first message and update runs for the others would, a
// compressed batch is read as its text, and a batch and single deliveries
// mix: the archive is the same whichever way each message came.
TEST(Batch, ANewArchiveACompressedBatchAndMixedDeliveries) {
  std::vector<std::string> messages = split_messages(read_file(fixture));
  volume_archive each, batch;
  for (const std::string& message : messages) ASSERT_EQ(each.add(message).status, 0);
  scoped_temp_dir work;
  write_file(work.file("part.mbox.gz"),
             compressed(joined({messages.begin(), messages.begin() + 6}), compression::gzip));
  batch.env()["CV_APPEND"] = "1";
  run_result gz = run_corvane({{"-c", "NONE", "-u", "-m", work.file("part.mbox.gz"), "-d",
                                batch.dir(), "-l", "vol"},
                               batch.env(), "", ""});
  ASSERT_EQ(gz.status, 0) << gz.err;
  batch.env().erase("CV_APPEND");
  ASSERT_EQ(batch.add(messages[6]).status, 0);
  ASSERT_EQ(append(batch, joined({messages.begin() + 7, messages.end()})).status, 0);
  EXPECT_EQ(differing_files(without_identities(each.files()), without_identities(batch.files())), "");
}

// With skipduplicates a batch given twice leaves the archive exactly as
// the first time, state files and all; copies inside one batch are added
// once, and a copy with another body and a message without an id are
// added. The progress text says how many were read and skipped.
TEST(Batch, DuplicatesAreLeftOutOfABatch) {
  std::vector<std::string> messages = split_messages(read_file(fixture));
  scoped_temp_dir work;
  write_file(work.file("first.mbox"), joined({messages.begin(), messages.begin() + 4}));
  std::string rest = joined({messages.begin() + 4, messages.end()});
  const std::map<std::string, std::string> skip = {{"CV_SKIPDUPLICATES", "1"}};
  volume_archive once(skip), twice(skip);
  ASSERT_EQ(once.convert(work.file("first.mbox")).status, 0);
  ASSERT_EQ(twice.convert(work.file("first.mbox")).status, 0);
  ASSERT_EQ(append(once, rest).status, 0);
  ASSERT_EQ(append(twice, rest + messages[5] + rest).status, 0);
  EXPECT_EQ(differing_files(without_identities(once.files()), without_identities(twice.files())), "");
  file_map after_first = twice.files();
  twice.env()["CV_PROGRESS"] = "1";
  run_result again = append(twice, joined(messages));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out,
            "Reading new messages...    \b\b\b\b  11 articles.\nSkipped 11 duplicate articles.\n");
  EXPECT_EQ(differing_files(after_first, twice.files()), "");
  std::string edited = messages[0];
  edited.insert(edited.find_last_not_of('\n') + 1, " (edited)");
  std::string no_id = messages[1];
  std::size_t id = no_id.find("\nMessage-Id:");
  no_id.erase(id + 1, no_id.find('\n', id + 1) - id);
  run_result more = append(twice, edited + no_id + no_id + messages[2]);
  ASSERT_EQ(more.status, 0) << more.err;
  EXPECT_NE(more.out.find("Skipped 1 duplicate articles.\nAdding 3 articles...\n"),
            std::string::npos)
      << more.out;
  EXPECT_TRUE(file_exists(twice.dir() + "/0013.html"));
  EXPECT_FALSE(file_exists(twice.dir() + "/0014.html"));
}

// A batch whose compressed input is cut short, and one that fails part
// way (a file it must write is a folder: in volumes the sixth new page, in
// a flat archive the date index, written after the first new page), end
// with their message and change no byte of the archive; nothing is left
// beside it.
TEST(Batch, ABatchThatFailsChangesNothing) {
  std::vector<std::string> messages = split_messages(read_file(fixture));
  scoped_temp_dir work;
  write_file(work.file("first.mbox"), joined({messages.begin(), messages.begin() + 4}));
  std::string rest = joined({messages.begin() + 4, messages.end()});
  struct {
    const char* volume;
    const char* taken;
  } cases[] = {{"0", "index.html"}, {"month", "0009.html"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    volume_archive archive({{"CV_VOLUME", c.volume}, {"CV_SKIPDUPLICATES", "1"}});
    ASSERT_EQ(archive.convert(work.file("first.mbox")).status, 0);
    file_map before = archive.files();
    std::string gzip = compressed(rest, compression::gzip);
    write_file(work.file("cut.gz"), gzip.substr(0, gzip.size() * 2 / 3));
    archive.env()["CV_APPEND"] = "1";
    run_result cut = run_corvane({{"-c", "NONE", "-u", "-m", work.file("cut.gz"), "-d",
                                   archive.dir(), "-l", "vol"},
                                  archive.env(), "", ""});
    EXPECT_EQ(cut.status, 255);
    EXPECT_EQ(cut.err, "corvane: Couldn't read mail archive \"" + work.file("cut.gz") +
                           "\": its compressed data is damaged or cut short.\n"
                           "corvane: type \"corvane -z\" for options.\n");
    EXPECT_EQ(differing_files(before, archive.files()), "");
    std::string taken = archive.dir() + "/" + c.taken;
    fs::remove(taken);
    fs::create_directory(taken);
    before = archive.files();
    run_result broken = append(archive, rest);
    EXPECT_EQ(broken.status, 255);
    EXPECT_EQ(broken.err, "corvane: Couldn't write \"" + taken +
                              "\".\ncorvane: type \"corvane -z\" for options.\n");
    EXPECT_EQ(differing_files(before, archive.files()), "");
    EXPECT_EQ(beside(archive), std::vector<std::string>{"out"});
  }
}

// An archive reached through a symbolic link gets its batch where it
// lies: the link stays a link, and the folder it leads to holds the
// messages.
TEST(Batch, AnArchiveBehindALinkStaysBehindIt) {
  std::vector<std::string> messages = split_messages(read_file(fixture));
  volume_archive archive;
  ASSERT_EQ(archive.add(messages[0]).status, 0);
  std::string link = fs::path(archive.dir()).parent_path().string() + "/link";
  fs::create_directory_symlink(archive.dir(), link);
  archive.env()["CV_APPEND"] = "1";
  run_result run = run_corvane({{"-c", "NONE", "-u", "-i", "-d", link, "-l", "vol"}, archive.env(),
                                joined({messages.begin() + 1, messages.end()}), ""});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(file_exists(archive.dir() + "/0010.html"));
  fs::remove(link);
}
