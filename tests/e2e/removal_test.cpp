// Removing a message on request: an update run with `remove` takes the
// message's sender, subject, body and attachment out of every file, keeps
// every link and its replies' places, refuses an id the archive does not
// hold without changing a byte, and later runs (deliveries and rebuilds
// with -x) keep the message removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/link_check.h"
#include "support/run_binary.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string fixture = std::string(CORVANE_SOURCE_DIR) + "/tests/e2e/removal/input.mbox";

// Every feature but volumes, which the cases set.
const std::map<std::string, std::string> every_feature{
    {"CV_MIME", "1"}, {"CV_THEME", "1"}, {"CV_SEARCH", "1"}, {"CV_FEED", "1"},
    {"CV_RAW", "1"},  {"CV_REPLYTO", "kiln-users@lists.example.org"}};

// What message 1 of the fixture alone holds: its sender's name and
// address, its subject, a word and a line of its body, its attachment.
const std::vector<std::string> removed_texts{"Zed Quill", "zed.quill@private.example",
                                             "My home phone is listed", "zorblax",
                                             "Call me at 555-0199", "quuxfeldspar", "recipe.txt",
                                             "plinthword", "rummage"};

// Every file below `dir` by its path inside it; the tables of file
// identities differ from copy to copy and are left out unless asked for.
std::map<std::string, std::string> tree(const std::string& dir, bool with_identities = false) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::string leaf = entry.path().filename().string();
    if (!with_identities && (leaf == "headers.state" || leaf == "volume.state")) continue;
    files[fs::relative(entry.path(), dir).string()] = read_file(entry.path().string());
  }
  return files;
}

// The first file that differs between two trees, or "".
std::string first_different_file(const std::map<std::string, std::string>& a,
                                 const std::map<std::string, std::string>& b) {
  for (const auto& [name, text] : a) {
    auto other = b.find(name);
    if (other == b.end()) return name + " missing";
    if (other->second != text) return name + " differs";
  }
  for (const auto& [name, text] : b)
    if (a.find(name) == a.end()) return name + " unexpected";
  return "";
}

// Each case runs on an archive without volumes and on one in monthly
// volumes, where the reply to the removed message lies in the next month.
class Removal : public testing::TestWithParam<std::string> {
 protected:
  std::map<std::string, std::string> env(const std::map<std::string, std::string>& extra = {}) const {
    std::map<std::string, std::string> out = quiet_environment(home_.path());
    for (const auto& [name, value] : every_feature) out[name] = value;
    out["CV_VOLUME"] = GetParam();
    for (const auto& [name, value] : extra) out[name] = value;
    return out;
  }

  run_result normal(const std::string& mbox, const std::string& dir, bool overwrite = false) {
    std::vector<std::string> args{"-c", "NONE", "-m", mbox, "-d", dir, "-l", "kiln"};
    if (overwrite) args.insert(args.begin(), "-x");
    return run_corvane({args, env(), "", ""});
  }

  run_result remove(const std::string& dir, const std::string& what) {
    return run_corvane({{"-u", "-c", "NONE", "-d", dir}, env({{"CV_REMOVE", what}}), "", ""});
  }

  run_result deliver(const std::string& dir, const std::string& message) {
    return run_corvane({{"-u", "-i", "-c", "NONE", "-d", dir, "-l", "kiln"}, env(), message, ""});
  }

  // The archive of the whole fixture with message 1 removed as `what`.
  std::string removed_archive(const std::string& name, const std::string& what) {
    std::string dir = work_.file(name);
    run_result built = normal(fixture, dir);
    EXPECT_EQ(built.status, 0) << built.err;
    run_result removed = remove(dir, what);
    EXPECT_EQ(removed.status, 0) << removed.err;
    return dir;
  }

  scoped_temp_dir home_;
  scoped_temp_dir work_;
};

TEST_P(Removal, NothingOfTheMessageIsLeftAndEveryLinkHolds) {
  std::string dir = removed_archive("a", "<phone@private.example>");
  for (const auto& [name, text] : tree(dir, true))
    for (const std::string& gone : removed_texts)
      EXPECT_EQ(text.find(gone), std::string::npos) << name << " holds \"" << gone << "\"";
  EXPECT_EQ(broken_links(dir), std::vector<std::string>{});
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_directory() && file_exists(entry.path().string() + "/index.html")) {
      EXPECT_EQ(broken_links(entry.path().string()), std::vector<std::string>{}) << entry.path();
    }
  }
  EXPECT_FALSE(file_exists(dir + "/0001.txt"));
  EXPECT_FALSE(file_exists(dir + "/0001-1.txt"));
  std::string page = read_file(dir + "/0001.html");
  EXPECT_NE(page.find("<h1>Message removed</h1>"), std::string::npos);
  EXPECT_NE(page.find("This message was removed from the archive."), std::string::npos);
  // Its place in the thread stays: the reply to it is still listed under it.
  std::string threads = read_file(dir + (GetParam() == "0" ? "/thread.html" : "/2020-03/thread.html"));
  std::string up = GetParam() == "0" ? "" : "../";
  std::size_t removed_row = threads.find("<li id=\"1\"><a href=\"" + up + "0001.html\">(removed)</a> (removed)");
  ASSERT_NE(removed_row, std::string::npos) << threads;
  EXPECT_LT(threads.find("<li id=\"0\">"), removed_row);
  EXPECT_GT(threads.find("<li id=\"2\">"), removed_row);
  EXPECT_NE(read_file(dir + "/0002.html").find("<b>In reply to:</b> <a href=\"0001.html\">(removed)</a>"),
            std::string::npos);
  EXPECT_EQ(read_file(dir + "/removed.state").find("id phone@private.example\n"), 18u);
}

TEST_P(Removal, ByNumberAndByIdGiveTheSameArchive) {
  std::string by_id = removed_archive("by-id", "phone@private.example");
  std::string by_number = removed_archive("by-number", " 1 ,");
  EXPECT_EQ(first_different_file(tree(by_id), tree(by_number)), "");
}

TEST_P(Removal, AnItemTheArchiveDoesNotHoldFailsAndChangesNoByte) {
  std::string dir = work_.file("a");
  ASSERT_EQ(normal(fixture, dir).status, 0);
  std::map<std::string, std::string> before = tree(dir, true);
  const struct {
    std::string what, message;
  } cases[] = {
      {"<nobody@example.org>", "Archive \"" + dir + "\" holds no message <nobody@example.org>; nothing was removed."},
      {"1,5 gone@x", "Archive \"" + dir + "\" holds no message 5 or <gone@x>; nothing was removed."},
      {"<half@x", "The remove setting names \"<half@x\", which is neither a Message-ID nor a page number."},
      {"<>", "The remove setting names \"<>\", which is neither a Message-ID nor a page number."},
  };
  for (const auto& c : cases) {
    run_result run = remove(dir, c.what);
    EXPECT_EQ(run.status, 255) << c.what;
    EXPECT_EQ(run.err, "corvane: " + c.message + "\ncorvane: type \"corvane -z\" for options.\n");
    EXPECT_EQ(first_different_file(before, tree(dir, true)), "") << c.what;
  }
  run_result normal_run = run_corvane(
      {{"-c", "NONE", "-m", fixture, "-d", dir}, env({{"CV_REMOVE", "1"}}), "", ""});
  EXPECT_EQ(normal_run.status, 255);
  EXPECT_EQ(first_different_file(before, tree(dir, true)), "");
}

TEST_P(Removal, ARebuildWithOverwriteKeepsItRemoved) {
  std::string removed = removed_archive("a", "phone@private.example");
  std::string rebuilt = work_.file("b");
  fs::copy(removed, rebuilt, fs::copy_options::recursive);
  run_result run = normal(fixture, rebuilt, true);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(first_different_file(tree(removed), tree(rebuilt)), "");
  // An archive that still holds the message's page and files (restored
  // from a backup, say) loses them to a rebuild once the record is there.
  std::string restored = work_.file("c");
  ASSERT_EQ(normal(fixture, restored).status, 0);
  ASSERT_TRUE(file_exists(restored + "/0001-1.txt"));
  fs::copy_file(removed + "/removed.state", restored + "/removed.state");
  run = normal(fixture, restored, true);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(first_different_file(tree(removed), tree(restored)), "");
}

TEST_P(Removal, DeliveriesAfterTheRemovalGiveTheArchiveOfANormalRun) {
  std::vector<std::string> messages = split_messages(read_file(fixture));
  std::string delivered = work_.file("delivered");
  for (std::size_t k = 0; k < 3; ++k) ASSERT_EQ(deliver(delivered, messages[k]).status, 0);
  ASSERT_EQ(remove(delivered, "phone@private.example").status, 0);
  for (std::size_t k = 3; k < messages.size(); ++k) ASSERT_EQ(deliver(delivered, messages[k]).status, 0);
  std::string whole;
  for (const std::string& message : messages) whole += message;
  write_file(work_.file("whole.mbox"), whole);
  std::string built = work_.file("built");
  fs::create_directory(built);
  fs::copy_file(delivered + "/removed.state", built + "/removed.state");
  run_result run = normal(work_.file("whole.mbox"), built);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(first_different_file(tree(delivered), tree(built)), "");
  // A batch after the removal keeps it removed as well.
  std::string batched = work_.file("batched");
  for (std::size_t k = 0; k < 3; ++k) ASSERT_EQ(deliver(batched, messages[k]).status, 0);
  ASSERT_EQ(remove(batched, "phone@private.example").status, 0);
  std::string rest;
  for (std::size_t k = 3; k < messages.size(); ++k) rest += messages[k];
  run_result batch = run_corvane(
      {{"-u", "-i", "-c", "NONE", "-d", batched}, env({{"CV_APPEND", "1"}}), rest, ""});
  ASSERT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(first_different_file(tree(delivered), tree(batched)), "");
}

TEST_P(Removal, TheRemovedMessageDeliveredAgainIsRemovedOnArrival) {
  std::string dir = removed_archive("a", "1");
  std::vector<std::string> messages = split_messages(read_file(fixture));
  ASSERT_EQ(deliver(dir, messages[1]).status, 0);
  EXPECT_NE(read_file(dir + "/0005.html").find("<h1>Message removed</h1>"), std::string::npos);
  for (const auto& [name, text] : tree(dir, true))
    for (const std::string& gone : removed_texts)
      EXPECT_EQ(text.find(gone), std::string::npos) << name << " holds \"" << gone << "\"";
  EXPECT_EQ(broken_links(dir), std::vector<std::string>{});
}

TEST_P(Removal, AReplyByItsSubjectAloneLeavesTheThreadAsARebuildLeavesIt) {
  // Message 1 names message 0 by its subject alone ("Maybe in reply to"),
  // message 2 answers message 1 by its id.
  std::string mailbox =
      "From a@example.org Mon Mar  2 09:00:00 2020\nFrom: Ann <a@example.org>\n"
      "Subject: Kiln shelf sizes\nMessage-ID: <shelf@example.org>\n\nWhich sizes?\n\n"
      "From b@example.org Tue Mar  3 09:00:00 2020\nFrom: Ben <b@example.org>\n"
      "Subject: Re: Kiln shelf sizes\nMessage-ID: <ben@example.org>\n"
      "In-Reply-To: Kiln shelf sizes\n\nTwelve inches.\n\n"
      "From c@example.org Wed Apr  1 09:00:00 2020\nFrom: Cy <c@example.org>\n"
      "Subject: Re: Kiln shelf sizes\nMessage-ID: <cy@example.org>\n"
      "In-Reply-To: <ben@example.org>\n\nThanks.\n\n";
  write_file(work_.file("shelf.mbox"), mailbox);
  std::string dir = work_.file("a");
  ASSERT_EQ(normal(work_.file("shelf.mbox"), dir).status, 0);
  ASSERT_NE(read_file(dir + "/0001.html").find("<b>Maybe in reply to:</b> <a href=\"0000.html\">"),
            std::string::npos);
  ASSERT_EQ(remove(dir, "shelf@example.org").status, 0);
  EXPECT_EQ(read_file(dir + "/0001.html").find("Maybe in reply to"), std::string::npos);
  std::string rebuilt = work_.file("b");
  fs::copy(dir, rebuilt, fs::copy_options::recursive);
  ASSERT_EQ(normal(work_.file("shelf.mbox"), rebuilt, true).status, 0);
  EXPECT_EQ(first_different_file(tree(dir), tree(rebuilt)), "");
  EXPECT_EQ(broken_links(dir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Layouts, Removal, testing::Values("0", "month"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param == "0" ? std::string("Flat") : std::string("Monthly");
                         });

}  // namespace
