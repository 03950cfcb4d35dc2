// An archive that remembers how it was built: a delivery with no settings
// writes what a delivery with every setting writes, a delivery that is
// given another value fails before it writes anything, and an update run
// pointed at a folder that is not an archive (or at one volume of one)
// fails the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string fatal_hint = "corvane: type \"corvane -z\" for options.\n";

std::string source_file(const std::string& relative) {
  return std::string(CORVANE_SOURCE_DIR) + "/" + relative;
}

// The modern archive: MIME mail in monthly volumes, themed, with search,
// feed and the messages as sent.
const std::map<std::string, std::string> modern_settings{
    {"CV_MIME", "1"}, {"CV_VOLUME", "month"}, {"CV_THEME", "1"},
    {"CV_SEARCH", "1"}, {"CV_FEED", "1"},       {"CV_RAW", "1"}};

// Every file below `dir` by its path inside it. The tables that record
// file identities (inodes, times) differ from copy to copy and are left
// out unless `with_identities`.
std::map<std::string, std::string> tree(const std::string& dir, bool with_identities = false) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::string name = fs::relative(entry.path(), dir).string();
    std::string leaf = entry.path().filename().string();
    if (!entry.is_regular_file()) continue;
    if (!with_identities && (leaf == "volume.state" || leaf == "headers.state")) continue;
    files[name] = read_file(entry.path().string());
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

class SettingsRecord : public testing::Test {
 protected:
  SettingsRecord() : messages_(split_messages(read_file(source_file("tests/e2e/mime/input.mbox")))) {
    std::string older;
    for (std::size_t k = 0; k + 1 < messages_.size(); ++k) older += messages_[k];
    write_file(work_.file("older.mbox"), older);
  }

  std::map<std::string, std::string> env(const std::map<std::string, std::string>& extra = {}) const {
    std::map<std::string, std::string> out = quiet_environment(home_.path());
    for (const auto& [name, value] : extra) out[name] = value;
    return out;
  }

  // A normal run over every message but the last into `dir`.
  void build(const std::string& dir, const std::map<std::string, std::string>& settings) {
    run_result run = run_corvane(
        {{"-c", "NONE", "-m", work_.file("older.mbox"), "-d", dir, "-l", "Modern"}, env(settings), "", ""});
    ASSERT_EQ(run.status, 0) << run.err;
  }

  // Delivers the last message into `dir`.
  run_result deliver(const std::string& dir, std::vector<std::string> args,
                     const std::map<std::string, std::string>& settings = {}) {
    args.insert(args.end(), {"-u", "-i", "-d", dir});
    return run_corvane({args, env(settings), messages_.back(), ""});
  }

  scoped_temp_dir home_, work_;
  std::vector<std::string> messages_;
};

}  // namespace

TEST_F(SettingsRecord, BareDeliveryWritesWhatADeliveryWithEverySettingWrites) {
  // The modern archive, and one without volumes where the rest of the
  // recorded settings differ from their defaults.
  const std::map<std::string, std::string> flat{
      {"CV_DEFAULTINDEX", "thread"}, {"CV_REVERSE", "1"},       {"CV_SHOWHEADERS", "0"},
      {"CV_SHOWHTML", "0"},          {"CV_THRDLEVELS", "1"},    {"CV_HIDEADDRESSES", "1"},
      {"CV_NOARCHIVE", "1"},         {"CV_REPLYTO", "list@example.org"},
      {"CV_ARCHIVES", "NONE"},       {"CV_ABOUT", "https://example.org/about"},
      {"CV_THEME", "1"},             {"CV_LANGUAGE", "pt-BR"},  {"CV_CHARSET", "iso-8859-1"}};
  for (const auto& settings : {modern_settings, flat}) {
    SCOPED_TRACE(settings.size());
    std::string bare = work_.file("bare" + std::to_string(settings.size()));
    std::string given = work_.file("given" + std::to_string(settings.size()));
    build(bare, settings);
    build(given, settings);
    run_result alone = deliver(bare, {"-c", "NONE"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    run_result full = deliver(given, {"-c", "NONE", "-l", "Modern"}, settings);
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(first_different_file(tree(given), tree(bare)), "");
  }
  // The delivery wrote a themed page of decoded mail, its text as sent,
  // and its search and feed entries, under the archive's label.
  std::map<std::string, std::string> files = tree(work_.file("bare" + std::to_string(modern_settings.size())));
  std::string page = files["0009.html"];
  EXPECT_NE(page.find("corvane.css"), std::string::npos);
  EXPECT_NE(page.find("L\xc3\xa9o"), std::string::npos) << page;
  EXPECT_EQ(files.count("0009.txt"), 1u);
  EXPECT_NE(files["atom.xml"].find("0009.html"), std::string::npos);
  EXPECT_NE(files["2020-03/index.html"].find("Modern"), std::string::npos);
  EXPECT_NE(files["2020-03/index.html"].find("0009.html"), std::string::npos);
  // The flat archive's thread index is its index.html, newest first.
  std::map<std::string, std::string> flat_files = tree(work_.file("bare" + std::to_string(flat.size())));
  EXPECT_EQ(flat_files.count("date.html"), 1u);
  EXPECT_NE(flat_files["index.html"].find("0009.html"), std::string::npos);
}

TEST_F(SettingsRecord, GivenSettingThatDiffersFailsAndKeepsEveryByte) {
  std::string dir = work_.file("archive");
  build(dir, modern_settings);
  std::string built = "corvane: Archive \"" + dir + "\" was built with ";
  std::string advice = "; leave the setting out, or rebuild the archive with -x to change it.\n";
  write_file(work_.file("feed.cvrc"), "# a file that says otherwise\ncv_feed = 0\n");
  struct {
    const char* label;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string message;
  } cases[] = {
      {"mime off", {"-c", "NONE"}, {{"CV_MIME", "0"}}, built + "mime 1, not 0" + advice},
      {"no theme", {"-c", "NONE"}, {{"CV_THEME", "0"}}, built + "theme 1, not 0" + advice},
      {"mboxrd", {"-c", "NONE"}, {{"CV_RAW", "2"}}, built + "raw 1, not 2" + advice},
      {"reversed", {"-c", "NONE"}, {{"CV_REVERSE", "1"}}, built + "reverse 0, not 1" + advice},
      {"another label", {"-c", "NONE", "-l", "devel"}, {}, built + "label \"Modern\", not \"devel\"" + advice},
      {"a language", {"-c", "NONE"}, {{"CV_LANGUAGE", "de"}}, built + "language \"en\", not \"de\"" + advice},
      {"the file", {"-c", work_.file("feed.cvrc")}, {}, built + "feed 1, not 0" + advice},
      {"another period", {"-c", "NONE"}, {{"CV_VOLUME", "year"}},
       built + "volume month; run with that setting, or rebuild it with -x.\n"},
  };
  std::map<std::string, std::string> before = tree(dir, true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    run_result run = deliver(dir, c.args, c.env);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.err, c.message + fatal_hint);
    EXPECT_EQ(first_different_file(before, tree(dir, true)), "");
  }
  // The same values given again are welcome.
  std::map<std::string, std::string> same = modern_settings;
  same["CV_LANGUAGE"] = "en";
  run_result agreeing = deliver(dir, {"-c", "NONE", "-l", "Modern"}, same);
  EXPECT_EQ(agreeing.status, 0) << agreeing.err;
}

// A rebuild with -x is how a setting changes; the next delivery follows it.
TEST_F(SettingsRecord, RebuildWithOverwriteChangesTheRecord) {
  std::string dir = work_.file("archive"), reference = work_.file("reference");
  build(dir, {});
  run_result rebuild = run_corvane({{"-x", "-c", "NONE", "-m", work_.file("older.mbox"), "-d", dir, "-l",
                                     "Modern"},
                                    env({{"CV_MIME", "1"}}), "", ""});
  ASSERT_EQ(rebuild.status, 0) << rebuild.err;
  build(reference, {{"CV_MIME", "1"}});
  ASSERT_EQ(deliver(dir, {"-c", "NONE"}).status, 0);
  ASSERT_EQ(deliver(reference, {"-c", "NONE", "-l", "Modern"}, {{"CV_MIME", "1"}}).status, 0);
  EXPECT_EQ(first_different_file(tree(reference), tree(dir)), "");
}

// An archive without a record (made before archives kept one) takes the
// settings a run is given, as it always did.
TEST_F(SettingsRecord, ArchiveWithoutRecordTakesTheSettingsGiven) {
  std::string dir = work_.file("archive"), reference = work_.file("reference");
  build(dir, {{"CV_MIME", "1"}});
  build(reference, {{"CV_MIME", "1"}});
  ASSERT_EQ(std::remove((dir + "/settings.state").c_str()), 0);
  ASSERT_EQ(std::remove((reference + "/settings.state").c_str()), 0);
  run_result bare = deliver(dir, {"-c", "NONE", "-l", "Modern"});
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(read_file(dir + "/0009.html").find("L\xc3\xa9o"), std::string::npos);
  ASSERT_EQ(deliver(reference, {"-c", "NONE", "-l", "Modern"}, {{"CV_MIME", "0"}}).status, 0);
  EXPECT_EQ(first_different_file(tree(reference), tree(dir)), "");
  EXPECT_FALSE(file_exists(dir + "/settings.state"));
}

// The record lists every setting that shapes the pages, as the run took
// it, and nothing that is only a choice of the run (threads, modes, -x).
TEST_F(SettingsRecord, RecordHoldsEverySettingThatShapesThePages) {
  std::string dir = work_.file("archive");
  build(dir, {{"CV_DEFAULTINDEX", "thread"}, {"CV_REVERSE", "1"}, {"CV_SHOWHEADERS", "0"},
              {"CV_SHOWHTML", "0"}, {"CV_THRDLEVELS", "1"}, {"CV_HIDEADDRESSES", "1"},
              {"CV_NOARCHIVE", "1"}, {"CV_REPLYTO", "list@example.org"}, {"CV_ARCHIVES", "NONE"},
              {"CV_ABOUT", "https://example.org/about"}, {"CV_THEME", "1"}, {"CV_LANGUAGE", "pt-BR"},
              {"CV_CHARSET", "iso-8859-1"}, {"CV_VOLUME", "year"}, {"CV_THREADS", "2"},
              {"CV_FILEMODE", "0644"}, {"CV_ATTACHLIMIT", "5"}});
  std::string record = read_file(dir + "/settings.state");
  std::string expected =
      "corvane settings 1\n"
      "mime 0\nvolume year\nsearch 0\nfeed 0\ntheme 1\nraw 0\nreplyto list@example.org\n"
      "hideaddresses 1\nnoarchive 1\nlanguage pt-BR\ncharset iso-8859-1\nlabel Modern\n"
      "archives NONE\nabout https://example.org/about\ndefaultindex thread\nreverse 1\n"
      "showheaders 0\nshowhtml 0\nthrdlevels 1\n"
      "end 19 ";
  EXPECT_EQ(record.substr(0, expected.size()), expected);
  EXPECT_EQ(record.size(), expected.size() + 17) << record;
}

TEST_F(SettingsRecord, DamagedRecordFailsTheDelivery) {
  std::string dir = work_.file("archive");
  build(dir, {});
  std::string record = read_file(dir + "/settings.state");
  std::size_t mime = record.find("mime 0");
  ASSERT_NE(mime, std::string::npos);
  record[mime + 5] = '1';
  write_file(dir + "/settings.state", record);
  std::map<std::string, std::string> before = tree(dir, true);
  run_result run = deliver(dir, {"-c", "NONE"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, "corvane: The settings of archive \"" + dir +
                         "\" (settings.state) are damaged; rebuild it with -x.\n" + fatal_hint);
  EXPECT_EQ(first_different_file(before, tree(dir, true)), "");
}

// Deliveries that start an archive in an empty folder record their
// settings, so that later deliveries need none.
TEST_F(SettingsRecord, DeliveriesThatStartAnArchiveRecordTheirSettings) {
  std::string bare = work_.file("bare"), given = work_.file("given");
  std::map<std::string, std::string> settings{{"CV_MIME", "1"}, {"CV_THEME", "1"}, {"CV_SEARCH", "1"}};
  for (std::size_t k = 0; k < messages_.size(); ++k) {
    SCOPED_TRACE(k);
    std::vector<std::string> args{"-c", "NONE", "-u", "-i", "-d", bare};
    if (k == 0) args.insert(args.end(), {"-l", "Modern"});
    run_result first = run_corvane({args, env(k == 0 ? settings : std::map<std::string, std::string>{}),
                                    messages_[k], ""});
    ASSERT_EQ(first.status, 0) << first.err;
    run_result second = run_corvane(
        {{"-c", "NONE", "-u", "-i", "-d", given, "-l", "Modern"}, env(settings), messages_[k], ""});
    ASSERT_EQ(second.status, 0) << second.err;
  }
  EXPECT_EQ(first_different_file(tree(given), tree(bare)), "");
}

TEST_F(SettingsRecord, UpdateRunRefusesAFolderThatIsNoArchive) {
  std::string webroot = work_.file("webroot"), archive = webroot + "/list";
  fs::create_directories(webroot);
  write_file(webroot + "/index.html", "<html><body>Our site</body></html>\n");
  build(archive, modern_settings);
  std::string foreign = work_.file("foreign");
  fs::create_directories(foreign);
  write_file(foreign + "/index.html", "<html><body>Someone's page</body></html>\n");
  struct {
    std::string dir;
    std::string message;
  } cases[] = {
      {foreign, "Folder \"" + foreign + "\" holds files but no archive (no pages, no state); give the "
                "folder of the archive, or an empty one for a new archive."},
      {webroot, "Folder \"" + webroot + "\" holds files but no archive (no pages, no state); give the "
                "folder of the archive, or an empty one for a new archive."},
      {archive + "/2020-03", "Folder \"" + archive + "/2020-03\" is one volume of the archive in \"" +
                                 archive + "\"; deliver into that folder instead."},
      {archive + "/2020-03/", "Folder \"" + archive + "/2020-03/\" is one volume of the archive in \"" +
                                  archive + "\"; deliver into that folder instead."},
  };
  std::map<std::string, std::string> before = tree(work_.path(), true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    for (const char* volume : {"0", "month"}) {
      run_result run = deliver(c.dir, {"-c", "NONE"}, {{"CV_VOLUME", volume}});
      EXPECT_EQ(run.status, 255);
      EXPECT_EQ(run.err, "corvane: " + c.message + "\n" + fatal_hint);
      EXPECT_EQ(first_different_file(before, tree(work_.path(), true)), "");
    }
  }
  // An empty folder, or one holding only what an interrupted run leaves,
  // starts a new archive.
  std::string empty = work_.file("empty");
  fs::create_directories(empty);
  write_file(empty + "/.corvane-tmp-1", "");
  run_result started = deliver(empty, {"-c", "NONE"});
  EXPECT_EQ(started.status, 0) << started.err;
  EXPECT_TRUE(file_exists(empty + "/0000.html"));
  EXPECT_TRUE(file_exists(empty + "/settings.state"));
}
