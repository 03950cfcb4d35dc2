// Whole runs with the privacy settings: messages whose senders refuse
// archiving are left out as if never delivered, and no file of an archive
// made with hidden addresses shows one of the mailbox's addresses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "support/run_binary.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"

namespace {

std::string source_file(const std::string& relative) { return std::string(CORVANE_SOURCE_DIR) + "/" + relative; }

std::string privacy_mailbox() { return read_file(source_file("tests/e2e/privacy/input.mbox")); }

using environment = std::map<std::string, std::string>;

// A normal run of `mailbox` into `dir` with the settings of `extra`.
run_result convert(const std::string& mailbox, const std::string& dir, const environment& extra) {
  scoped_temp_dir home;
  environment env = quiet_environment(home.path());
  env.insert(extra.begin(), extra.end());
  return run_corvane({{"-c", "NONE", "-i", "-d", dir, "-l", "privacy"}, env, mailbox, ""});
}

// One update run per message of `mailbox` into `dir`.
void convert_message_by_message(const std::string& mailbox, const std::string& dir,
                                const environment& extra) {
  scoped_temp_dir home;
  environment env = quiet_environment(home.path());
  env.insert(extra.begin(), extra.end());
  for (const std::string& message : split_messages(mailbox)) {
    run_result update = run_corvane({{"-c", "NONE", "-u", "-i", "-d", dir, "-l", "privacy"}, env, message, ""});
    ASSERT_EQ(update.status, 0) << update.err;
  }
}

bool refuses(const std::string& message) {
  return message.find("\nX-No-Archive: yes\n") != std::string::npos ||
         message.find("\nRestrict: no-external-archive\n") != std::string::npos;
}

// Every file below `dir` with its size, modification time and inode: what
// a run that changes nothing on disk leaves as it was.
std::map<std::string, std::string> file_identities(const std::string& dir) {
  std::map<std::string, std::string> identities;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    identities[entry.path().string()] = std::to_string(st.st_size) + " " + std::to_string(st.st_ino) +
                                        " " + std::to_string(st.st_mtim.tv_sec) + "." +
                                        std::to_string(st.st_mtim.tv_nsec);
  }
  return identities;
}

// "" when the archives in `a` and `b` are equal: their pages and indexes,
// and the search index when there is one.
std::string compare_archives(const std::string& a, const std::string& b) {
  return compare_trees(a, b, {}) + compare_trees(a + "/search", b + "/search", {});
}

}  // namespace

// The refused messages (one in the middle of a thread, one with a Restrict
// header) leave the archive of the mailbox that never held them: dense
// numbers, and the reply to the refused one threaded as if its parent were
// absent.
TEST(Privacy, RefusedMessagesLeaveTheArchiveOfAMailboxWithoutThem) {
  std::string without;
  for (const std::string& message : split_messages(privacy_mailbox()))
    if (!refuses(message)) without += message;
  scoped_temp_dir work;
  run_result full = convert(privacy_mailbox(), work.file("noarchive"), {{"CV_NOARCHIVE", "1"}});
  ASSERT_EQ(full.status, 0) << full.err;
  ASSERT_EQ(convert(without, work.file("expected"), {}).status, 0);
  EXPECT_EQ(compare_trees(work.file("expected"), work.file("noarchive"), {}), "");
  EXPECT_EQ(file_names(work.file("noarchive")),
            (std::vector<std::string>{"0000.html", "0001.html", "0002.html", "author.html",
                                      "headers.state", "index.html", "settings.state", "subject.html",
                                      "thread.html"}));
  // The setting off archives them all.
  ASSERT_EQ(convert(privacy_mailbox(), work.file("all"), {}).status, 0);
  EXPECT_TRUE(file_exists(work.file("all/0004.html")));
}

// Message by message, a refused message ends its update run with status 0
// and leaves every file as it was; the archive equals the normal run's.
TEST(Privacy, RefusedMessageInUpdateModeChangesNothing) {
  scoped_temp_dir home, work;
  std::string dir = work.file("out");
  environment env = quiet_environment(home.path());
  env["CV_NOARCHIVE"] = "1";
  env["CV_SEARCH"] = "1";
  env["CV_FEED"] = "1";
  for (const std::string& message : split_messages(privacy_mailbox())) {
    std::map<std::string, std::string> before;
    if (refuses(message)) before = file_identities(dir);
    run_result update = run_corvane({{"-c", "NONE", "-u", "-i", "-d", dir, "-l", "privacy"}, env, message, ""});
    ASSERT_EQ(update.status, 0) << update.err;
    if (refuses(message)) {
      EXPECT_EQ(file_identities(dir), before);
    }
  }
  ASSERT_EQ(convert(privacy_mailbox(), work.file("normal"),
                    {{"CV_NOARCHIVE", "1"}, {"CV_SEARCH", "1"}, {"CV_FEED", "1"}})
                .status,
            0);
  EXPECT_EQ(compare_archives(work.file("normal"), dir), "");
}

namespace {

// The mail addresses that `mailbox` holds in plain sight, message ids left
// out: every word of the form local@domain.tld (the at sign also written
// "%40" or "&#64;") outside the header lines that carry ids.
std::set<std::string> mailbox_addresses(const std::string& mailbox) {
  static const std::regex address("([A-Za-z0-9._+-]+)(@|%40|&#64;)([A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+)");
  static const std::regex id_header("^(message-id|in-reply-to|references):", std::regex::icase);
  std::set<std::string> found, ids;
  bool in_id_header = false;
  std::size_t start = 0;
  while (start < mailbox.size()) {
    std::size_t end = mailbox.find('\n', start);
    if (end == std::string::npos) end = mailbox.size();
    std::string line = mailbox.substr(start, end - start);
    start = end + 1;
    bool continuation = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    in_id_header = std::regex_search(line, id_header) || (in_id_header && continuation);
    for (std::sregex_iterator it(line.begin(), line.end(), address), last; it != last; ++it)
      (in_id_header ? ids : found).insert((*it)[1].str() + "@" + (*it)[3].str());
  }
  for (const std::string& id : ids) found.erase(id);
  return found;
}

bool is_local_part_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::string_view("._%+-").find(c) != std::string_view::npos;
}

// The places in the files below `dir` where one of `addresses` stands
// whole, with its at sign written plainly or as a harvester decodes it;
// only in files whose names end in one of `extensions` when that is given.
std::vector<std::string> address_sightings(const std::string& dir, const std::set<std::string>& addresses,
                                           const std::vector<std::string>& extensions = {}) {
  const std::string at_spellings[] = {"@", "&#64;", "&#x40;", "&#X40;", "%40", "&commat;"};
  std::vector<std::string> sightings;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::string extension = entry.path().extension().string();
    if (!extensions.empty() && std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
      continue;
    std::string text = read_file(entry.path().string());
    for (const std::string& address : addresses) {
      std::size_t at = address.find('@');
      for (const std::string& spelling : at_spellings) {
        std::string form = address.substr(0, at) + spelling + address.substr(at + 1);
        for (std::size_t found = text.find(form); found != std::string::npos; found = text.find(form, found + 1))
          if (found == 0 || !is_local_part_char(text[found - 1]))
            sightings.push_back(entry.path().filename().string() + ": " + form);
      }
    }
  }
  return sightings;
}

struct hiding_case {
  const char* mailbox;  // below the source tree
  bool mime;
  std::size_t least_addresses;  // how many the mailbox holds at least
};

class HiddenAddresses : public testing::TestWithParam<hiding_case> {};

}  // namespace

// Every byte of every file (pages, indexes, state file, feed, search page
// and index, attachments) is free of the mailbox's addresses. The fixture
// has them in the sender lines, the shown header lines, body text, URLs,
// mailto: links, quoted lines, a signature, an HTML passage (plain, as an
// entity and percent-encoded), and a subject.
TEST_P(HiddenAddresses, NoFileShowsAnAddressOfTheMailbox) {
  std::string mailbox = read_file(source_file(GetParam().mailbox));
  std::set<std::string> addresses = mailbox_addresses(mailbox);
  ASSERT_GE(addresses.size(), GetParam().least_addresses);
  scoped_temp_dir work;
  environment settings{{"CV_HIDEADDRESSES", "1"}, {"CV_SEARCH", "1"}, {"CV_FEED", "1"}};
  if (GetParam().mime) settings["CV_MIME"] = "1";
  run_result run = convert(mailbox, work.file("out"), settings);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(address_sightings(work.file("out"), addresses), std::vector<std::string>{});
  // The same mailbox with the setting off shows them: the scan finds what
  // it looks for.
  settings.erase("CV_HIDEADDRESSES");
  ASSERT_EQ(convert(mailbox, work.file("shown"), settings).status, 0);
  EXPECT_FALSE(address_sightings(work.file("shown"), addresses).empty());
}

// The messages saved as sent and the thread mailboxes hide every address
// in the same form as the pages: separator lines, headers (ids too) and
// bodies. With the setting off the scan finds them there.
TEST_P(HiddenAddresses, NoSavedMessageOrThreadMailboxShowsAnAddressOfTheMailbox) {
  std::string mailbox = read_file(source_file(GetParam().mailbox));
  std::set<std::string> addresses = mailbox_addresses(mailbox);
  const std::vector<std::string> raw_files{".txt", ".mbox"};
  scoped_temp_dir work;
  environment settings{{"CV_HIDEADDRESSES", "1"}, {"CV_RAW", "1"}};
  if (GetParam().mime) settings["CV_MIME"] = "1";
  run_result run = convert(mailbox, work.file("out"), settings);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(file_exists(work.file("out/0000.txt")));
  ASSERT_TRUE(file_exists(work.file("out/t/0000.mbox")));
  EXPECT_EQ(address_sightings(work.file("out"), addresses, raw_files), std::vector<std::string>{});
  settings.erase("CV_HIDEADDRESSES");
  ASSERT_EQ(convert(mailbox, work.file("shown"), settings).status, 0);
  std::vector<std::string> shown = address_sightings(work.file("shown"), addresses, raw_files);
  for (const char* file : {"0000.txt", "0000.mbox", "separators-0.txt"})
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [file](const std::string& sighting) { return sighting.starts_with(std::string(file) + ": "); }))
        << file;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HiddenAddresses,
                         testing::Values(hiding_case{"tests/e2e/privacy/input.mbox", false, 12},
                                         hiding_case{"tests/e2e/mime/input.mbox", true, 5}),
                         [](const testing::TestParamInfo<hiding_case>& info) {
                           return info.param.mime ? std::string("modern_mail") : std::string("plain_mail");
                         });

// The first page of the fixture, checked line by line: the sender line
// without a mail link, every address in the shown headers, body, quoted
// line, HTML passage and signature hidden; the ids in the header comments
// kept as they are.
TEST(Privacy, HiddenAddressesPageIsTheCheckedOne) {
  scoped_temp_dir work;
  ASSERT_EQ(convert(privacy_mailbox(), work.file("out"), {{"CV_HIDEADDRESSES", "1"}, {"CV_NOARCHIVE", "1"}}).status, 0);
  EXPECT_EQ(first_difference(read_file(source_file("tests/e2e/privacy/hidden-0000.html")),
                             read_file(work.file("out/0000.html"))),
            "");
}

// A refused message is in no saved message, thread mailbox or separator
// file: the raw files are those of the mailbox that never held it.
TEST(Privacy, RefusedMessagesAreInNoSavedFile) {
  std::string without;
  for (const std::string& message : split_messages(privacy_mailbox()))
    if (!refuses(message)) without += message;
  scoped_temp_dir work;
  ASSERT_EQ(convert(privacy_mailbox(), work.file("noarchive"), {{"CV_NOARCHIVE", "1"}, {"CV_RAW", "1"}}).status, 0);
  ASSERT_EQ(convert(without, work.file("expected"), {{"CV_RAW", "1"}}).status, 0);
  EXPECT_EQ(compare_trees(work.file("expected"), work.file("noarchive"), {}), "");
  EXPECT_EQ(compare_trees(work.file("expected/t"), work.file("noarchive/t"), {}), "");
  EXPECT_TRUE(file_exists(work.file("noarchive/0002.txt")));
  EXPECT_FALSE(file_exists(work.file("noarchive/0003.txt")));
}

// Update runs read the hidden form back from the pages and give the archive
// a normal run gives: threading, indexes, link patches, feed and search.
TEST(Privacy, HiddenAddressesArchiveBuiltByUpdateRunsEqualsTheNormalRun) {
  scoped_temp_dir work;
  environment settings{{"CV_HIDEADDRESSES", "1"}, {"CV_SEARCH", "1"}, {"CV_FEED", "1"}};
  ASSERT_EQ(convert(privacy_mailbox(), work.file("normal"), settings).status, 0);
  convert_message_by_message(privacy_mailbox(), work.file("updated"), settings);
  EXPECT_EQ(compare_archives(work.file("normal"), work.file("updated")), "");
}
