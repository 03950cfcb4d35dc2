// Whole runs of archives cut into volumes: the volume list, a volume's
// indexes and a page's links against files written by hand; update runs
// against normal runs for every period; links; changing the setting; pages
// edited by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "e2e/archive_tree.h"
#include "e2e/link_check.h"
#include "e2e/volume_archive.h"
#include "support/run_binary.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"
#include "volumes/volume_table.h"

namespace {

namespace fs = std::filesystem;

std::string source_file(const std::string& relative) {
  return std::string(CORVANE_SOURCE_DIR) + "/" + relative;
}

const std::string fixture = "tests/e2e/volumes/input.mbox";

std::vector<text_substitution> footer_url() {
  return {{"<a href=\"https://corvane.example.org/\">corvane 1.02</a>",
           std::string("<a href=\"") + CORVANE_DOCS_URL + "\">corvane 1.02</a>"}};
}

// The lines of `page` (each with its line end) for which `keep` holds.
template <typename predicate>
std::string lines_where(const std::string& page, predicate keep) {
  std::string out;
  std::size_t start = 0;
  while (start < page.size()) {
    std::size_t end = page.find('\n', start);
    end = end == std::string::npos ? page.size() : end + 1;
    std::string line = page.substr(start, end - start);
    if (keep(line)) out += line;
    start = end;
  }
  return out;
}

// The lines of a page that link to other pages of the archive.
std::string page_links(const std::string& page) {
  return lines_where(page, [](const std::string& line) {
    return line.find(".html") != std::string::npos && line.find("href=\"") != std::string::npos;
  });
}

// A page without its "Messages sorted by" line, which points into its
// volume's folder.
std::string without_sorted_by(const std::string& page) {
  return lines_where(page, [](const std::string& line) {
    return line.find("<b>Messages sorted by:</b>") == std::string::npos;
  });
}

// An article page: a number and ".html", at the top.
bool is_page(const std::string& name) {
  return name.find('/') == std::string::npos && name.ends_with(".html") && !name.empty() &&
         name[0] >= '0' && name[0] <= '9';
}

// The pages an index of a volume links to, sorted, each as often as linked.
std::vector<std::string> linked_pages(const std::string& index) {
  std::vector<std::string> pages;
  const std::string link = "href=\"../";
  for (std::size_t at = index.find(link); at != std::string::npos; at = index.find(link, at + 1)) {
    std::string target = index.substr(at + link.size(), index.find('"', at + link.size()) - at - link.size());
    if (is_page(target)) pages.push_back(target);
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

// The files of one volume's folder, by name.
std::map<std::string, std::string> volume_files(const std::map<std::string, std::string>& files,
                                                const std::string& volume) {
  std::map<std::string, std::string> out;
  for (const auto& [name, text] : files)
    if (name.starts_with(volume + "/")) out[name] = text;
  return out;
}

const std::string threads_fixture = "tests/e2e/volumes/threads.mbox";

}  // namespace

TEST(Volumes, MonthlyArchiveGivesTheHandWrittenListIndexesAndLinks) {
  volume_archive archive;
  run_result run = archive.convert(source_file(fixture));
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"index.html", "2000-01/index.html", "2000-01/thread.html",
                           "2000-01/subject.html", "2000-01/author.html"}) {
    SCOPED_TRACE(name);
    std::string expected = substitute(read_file(source_file("tests/e2e/volumes/expected/") + name), footer_url());
    EXPECT_EQ(first_difference(expected, archive.file(name)), "");
  }
  EXPECT_EQ(first_difference(read_file(source_file("tests/e2e/volumes/expected/0001.links")),
                             page_links(archive.file("0001.html"))),
            "");
  for (const char* flat : {"date.html", "thread.html", "subject.html", "author.html", "headers.state"})
    EXPECT_FALSE(file_exists(archive.dir() + "/" + flat)) << flat;
}

// Every link of every page, index and volume list resolves, for each kind
// of period, with the feed and the search page on too.
TEST(Volumes, EveryLinkResolves) {
  for (const char* period : {"year", "quarter", "month", "week", "day"}) {
    SCOPED_TRACE(period);
    for (const char* mbox : {"examples/sample.mbox", "tests/e2e/volumes/input.mbox"}) {
      volume_archive archive({{"CV_VOLUME", period}, {"CV_FEED", "1"}, {"CV_SEARCH", "1"}});
      ASSERT_EQ(archive.convert(source_file(mbox)).status, 0);
      std::vector<std::string> broken = broken_links(archive.dir());
      for (const auto& entry : fs::directory_iterator(archive.dir())) {
        if (!entry.is_directory() || entry.path().filename() == "search") continue;
        for (const std::string& link : broken_links(entry.path().string())) broken.push_back(link);
      }
      EXPECT_EQ(broken, std::vector<std::string>{}) << mbox;
    }
  }
}

// Message by message, every period gives the volume list and the volume
// indexes of the normal run, and the pages of an archive without volumes
// built the same way (but for the links into the indexes).
TEST(Volumes, UpdateRunsGiveTheNormalRunsIndexesAndTheFlatArchivesPages) {
  struct variant {
    const char* period;
    const char* reverse;
    const char* mbox;
    const char* feed_and_search = "0";
  } variants[] = {{"year", "0", "tests/e2e/volumes/input.mbox"},
                  {"quarter", "0", "tests/e2e/volumes/input.mbox"},
                  {"month", "0", "tests/e2e/volumes/input.mbox"},
                  {"week", "0", "tests/e2e/volumes/input.mbox"},
                  {"day", "0", "tests/e2e/volumes/input.mbox"},
                  {"month", "1", "tests/e2e/volumes/input.mbox"},
                  {"month", "0", "examples/sample.mbox"},
                  {"week", "1", "tests/e2e/basic/input.mbox"},
                  {"month", "0", "examples/sample.mbox", "1"},
                  {"quarter", "1", "tests/e2e/volumes/input.mbox", "1"}};
  for (const variant& v : variants) {
    SCOPED_TRACE(std::string(v.period) + " reverse " + v.reverse + " " + v.mbox);
    std::map<std::string, std::string> env{{"CV_VOLUME", v.period},
                                           {"CV_REVERSE", v.reverse},
                                           {"CV_FEED", v.feed_and_search},
                                           {"CV_SEARCH", v.feed_and_search}};
    volume_archive normal(env), updated(env);
    ASSERT_EQ(normal.convert(source_file(v.mbox)).status, 0);
    updated.add_each(source_file(v.mbox));
    env["CV_VOLUME"] = "0";
    volume_archive flat(env);
    flat.add_each(source_file(v.mbox));
    std::map<std::string, std::string> normal_files = normal.files(), updated_files = updated.files();
    std::map<std::string, std::string> flat_files = flat.files();
    for (const auto& [name, text] : normal_files) {
      if (is_state(name)) continue;
      SCOPED_TRACE(name);
      ASSERT_EQ(updated_files.count(name), 1u);
      if (is_page(name)) {
        ASSERT_EQ(flat_files.count(name), 1u);
        EXPECT_EQ(first_difference(without_sorted_by(flat_files[name]), without_sorted_by(updated_files[name])), "");
      } else {
        EXPECT_EQ(first_difference(text, updated_files[name]), "");
      }
    }
    for (const auto& [name, text] : updated_files) EXPECT_EQ(normal_files.count(name), 1u) << name;
  }
}

// An update run, and a normal run without overwrite (-x), under another
// setting than the archive was built with.
TEST(Volumes, RunWithAnotherSettingFailsAndKeepsEveryByte) {
  struct change {
    const char* built;
    const char* asked;
    const char* shown;
  } changes[] = {{"month", "week", "month"}, {"month", "0", "month"}, {"0", "month", "0"}};
  std::string message = split_messages(read_file(source_file(fixture)))[1];
  for (const change& c : changes) {
    for (bool update : {true, false}) {
      SCOPED_TRACE(std::string(c.built) + " then " + c.asked +
                   (update ? ", update run" : ", normal run"));
      volume_archive archive(std::map<std::string, std::string>{{"CV_VOLUME", c.built}});
      ASSERT_EQ(archive.convert(source_file(fixture)).status, 0);
      std::map<std::string, std::string> before = archive.files();
      archive.env()["CV_VOLUME"] = c.asked;
      run_result run = update ? archive.add(message) : archive.convert(source_file(fixture));
      EXPECT_EQ(run.status, 255);
      EXPECT_EQ(run.err, "corvane: Archive \"" + archive.dir() + "\" was built with volume " +
                             c.shown +
                             "; run with that setting, or rebuild it with -x.\n"
                             "corvane: type \"corvane -z\" for options.\n");
      EXPECT_EQ(archive.files(), before);
    }
  }
}

TEST(Volumes, UnknownPeriodIsAnErrorBeforeAnythingIsWritten) {
  volume_archive archive(std::map<std::string, std::string>{{"CV_VOLUME", "fortnight"}});
  run_result run = archive.convert(source_file(fixture));
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err,
            "corvane: The volume setting \"fortnight\" is not one of 0, year, quarter, month, week or "
            "day.\ncorvane: type \"corvane -z\" for options.\n");
  EXPECT_FALSE(file_exists(archive.dir()));
}

// A rebuild with overwrite under another setting leaves nothing of the old
// layout: no folder of a volume that is gone, no flat indexes.
TEST(Volumes, RebuildUnderAnotherSettingRemovesTheOldLayout) {
  volume_archive archive(std::map<std::string, std::string>{{"CV_VOLUME", "month"}});
  ASSERT_EQ(archive.convert(source_file(fixture)).status, 0);
  archive.env()["CV_VOLUME"] = "year";
  ASSERT_EQ(archive.convert(source_file(fixture), {"-x"}).status, 0);
  EXPECT_FALSE(file_exists(archive.dir() + "/2000-01"));
  EXPECT_TRUE(file_exists(archive.dir() + "/2000/thread.html"));
  archive.env()["CV_VOLUME"] = "0";
  ASSERT_EQ(archive.convert(source_file(fixture), {"-x"}).status, 0);
  EXPECT_FALSE(file_exists(archive.dir() + "/2000"));
  EXPECT_FALSE(file_exists(archive.dir() + "/volumes.state"));
  EXPECT_TRUE(file_exists(archive.dir() + "/thread.html"));
  archive.env()["CV_VOLUME"] = "month";
  ASSERT_EQ(archive.convert(source_file(fixture), {"-x"}).status, 0);
  EXPECT_FALSE(file_exists(archive.dir() + "/thread.html"));
  EXPECT_FALSE(file_exists(archive.dir() + "/headers.state"));
  EXPECT_EQ(broken_links(archive.dir()), std::vector<std::string>{});
}

// An update run reads back a page of its own volume that was edited by
// hand, and neither reads nor rewrites one of another volume.
TEST(Volumes, UpdateRunReadsBackEditedPagesOfItsVolumeOnly) {
  std::vector<std::string> messages = split_messages(read_file(source_file(fixture)));
  volume_archive archive;
  for (std::size_t k = 0; k + 1 < messages.size(); ++k) ASSERT_EQ(archive.add(messages[k]).status, 0);
  auto edit = [&](const std::string& page, const std::string& from, const std::string& to) {
    std::string text = archive.file(page);
    text.replace(text.find(from), from.size(), to);
    write_file(archive.dir() + "/" + page, text);
  };
  // Frank's page (January, the volume of the last message) and Dave's
  // (February).
  edit("0005.html", "<!-- subject=\"Re: Rollover plans\" -->", "<!-- subject=\"Edited in January\" -->");
  edit("0003.html", "<!-- subject=\"Leap day\" -->", "<!-- subject=\"Edited in February\" -->");
  std::string february_page = archive.file("0003.html");
  std::map<std::string, std::string> before = archive.files();
  ASSERT_EQ(archive.add(messages.back()).status, 0);
  EXPECT_NE(archive.file("2000-01/subject.html").find("<li> <b>Edited in January</b>"), std::string::npos);
  EXPECT_EQ(archive.file("0003.html"), february_page);
  for (const char* name : {"2000-02/index.html", "2000-02/subject.html", "2000-02/volume.state",
                           "1999-12/thread.html", "undated/author.html"})
    EXPECT_EQ(archive.file(name), before[name]) << name;
}

// A page of the new message's volume removed by hand stays listed with the
// fields its volume's table holds for it.
TEST(Volumes, UpdateRunKeepsListingAPageRemovedByHand) {
  std::vector<std::string> messages = split_messages(read_file(source_file(fixture)));
  volume_archive archive;
  for (std::size_t k = 0; k + 1 < messages.size(); ++k) ASSERT_EQ(archive.add(messages[k]).status, 0);
  std::string before = archive.file("2000-01/author.html");
  ASSERT_NE(before.find("\"../0001.html\""), std::string::npos);
  ASSERT_EQ(::unlink((archive.dir() + "/0001.html").c_str()), 0);
  ASSERT_EQ(archive.add(messages.back()).status, 0);
  std::string after = archive.file("2000-01/author.html");
  std::size_t bob = before.find("\"../0001.html\"");
  EXPECT_EQ(after.substr(after.find("\"../0001.html\""), 80), before.substr(bob, 80));
}

// The new message's volume lists its page with the identity it was
// published with, so the next run takes its fields without reading it.
TEST(Volumes, UpdateRunListsTheNewPageWithItsIdentity) {
  std::vector<std::string> messages = split_messages(read_file(source_file(fixture)));
  volume_archive archive;
  for (const std::string& message : messages) ASSERT_EQ(archive.add(message).status, 0);
  auto last = static_cast<std::int32_t>(messages.size()) - 1;
  std::string table_bytes = archive.file("2000-01/volume.state");
  std::optional<volume_table> table = volume_table::open(table_bytes, true);
  ASSERT_TRUE(table);
  std::optional<std::size_t> member = table->member_of(last);
  ASSERT_TRUE(member);
  struct stat status;
  ASSERT_EQ(::stat((archive.dir() + "/" + page_name(last)).c_str(), &status), 0);
  EXPECT_EQ(table->identity(*member), identity_of(status));
}

TEST(Volumes, ReverseListsTheNewestVolumeFirstAndUndatedLast) {
  volume_archive archive(std::map<std::string, std::string>{{"CV_REVERSE", "1"}});
  ASSERT_EQ(archive.convert(source_file(fixture)).status, 0);
  std::string rows = lines_where(archive.file("index.html"), [](const std::string& line) {
    return line.starts_with("<li> <b>") && line.find("message") != std::string::npos;
  });
  std::vector<std::string> order;
  for (std::size_t at = rows.find("<b>"); at != std::string::npos; at = rows.find("<b>", at + 1))
    order.push_back(rows.substr(at + 3, rows.find("</b>", at) - at - 3));
  EXPECT_EQ(order, (std::vector<std::string>{"February 2000", "January 2000", "December 1999", "Undated"}));
}

// Threads whose messages lie in two volumes (a reply guessed by subject
// that a later message of the other volume takes over, a ring of two,
// replies before their parents, here or in the other volume): each volume's
// thread index lists each of its messages once, and message by message the
// archive is that of the normal run, for every period.
TEST(Volumes, EveryVolumesThreadIndexListsEachOfItsMessagesOnce) {
  for (const char* period : {"year", "quarter", "month", "week", "day"}) {
    SCOPED_TRACE(period);
    volume_archive normal(std::map<std::string, std::string>{{"CV_VOLUME", period}});
    volume_archive updated(std::map<std::string, std::string>{{"CV_VOLUME", period}});
    ASSERT_EQ(normal.convert(source_file(threads_fixture)).status, 0);
    updated.add_each(source_file(threads_fixture));
    std::size_t volumes = 0;
    for (const auto& entry : fs::directory_iterator(normal.dir())) {
      if (!entry.is_directory()) continue;
      std::string name = entry.path().filename().string();
      SCOPED_TRACE(name);
      ++volumes;
      std::vector<std::string> dated = linked_pages(normal.file(name + "/index.html"));
      EXPECT_EQ(std::adjacent_find(dated.begin(), dated.end()), dated.end());
      EXPECT_EQ(linked_pages(normal.file(name + "/thread.html")), dated);
    }
    EXPECT_EQ(volumes, 2u);
    // Pages are those of an archive without volumes built the same way.
    volume_archive flat(std::map<std::string, std::string>{{"CV_VOLUME", "0"}});
    flat.add_each(source_file(threads_fixture));
    std::map<std::string, std::string> normal_files = normal.files(), updated_files = updated.files();
    std::map<std::string, std::string> flat_files = flat.files();
    for (const auto& [name, text] : normal_files) {
      if (is_state(name)) continue;
      SCOPED_TRACE(name);
      ASSERT_EQ(updated_files.count(name), 1u);
      if (is_page(name))
        EXPECT_EQ(first_difference(without_sorted_by(flat_files[name]), without_sorted_by(updated_files[name])), "");
      else
        EXPECT_EQ(first_difference(text, updated_files[name]), "");
    }
  }
}

TEST(Volumes, ThreadsAcrossVolumesGiveTheHandWrittenThreadIndex) {
  volume_archive archive;
  ASSERT_EQ(archive.convert(source_file(threads_fixture)).status, 0);
  std::string expected = substitute(
      read_file(source_file("tests/e2e/volumes/expected/threads-2000-01.html")), footer_url());
  EXPECT_EQ(first_difference(expected, archive.file("2000-01/thread.html")), "");
}

// An update run rewrites the folder of its message's volume only, unless
// an older message of another volume, threaded there under a message of
// its own volume, now answers the new message and so starts a thread.
TEST(Volumes, NewMessageChangesAnotherVolumeOnlyWhenItTakesOverAReply) {
  std::vector<std::string> messages = split_messages(read_file(source_file(threads_fixture)));
  struct step {
    std::size_t message;
    bool january_changes;
  } steps[] = {{10, true}, {2, false}, {7, false}};
  for (const step& s : steps) {
    SCOPED_TRACE("message " + std::to_string(s.message));
    volume_archive archive;
    for (std::size_t k = 0; k < s.message; ++k) ASSERT_EQ(archive.add(messages[k]).status, 0);
    std::map<std::string, std::string> before = volume_files(archive.files(), "2000-01");
    ASSERT_EQ(archive.add(messages[s.message]).status, 0);
    std::map<std::string, std::string> after = volume_files(archive.files(), "2000-01");
    EXPECT_EQ(after != before, s.january_changes);
    EXPECT_EQ(after["2000-01/index.html"], before["2000-01/index.html"]);
  }
}
