/*
 * Compares whole written pages, byte for byte, with expected text, and checks which files a run
 * creates, keeps or replaces. The usual path is to fill the global store with messages, finish it,
 * write the pages into a temporary directory and read them back. Further tests cover file modes,
 * the progress display, a failing write, file names, and a build by several workers that hands
 * page texts to a hook. Settings and store are shared state, so a test sets what it needs before
 * it writes.
 */
#include "pages/article_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_dir/files.h"
#include "archive_dir/fresh_build.h"
#include "archive_dir/page_names.h"
#include "page_format/page_lines.h"
#include "pages/page_fixture.h"
#include "settings/settings.h"
#include "support/file_modes.h"
#include "support/temp_dir.h"

namespace {

// The navigation blocks of a page, markers included.
std::vector<std::string> navigation_blocks(const std::string& page) {
  // These two markers bound a block. They must match the written ones including the newline, since
  // the copied block is compared as a whole.
  const std::string first = "<!-- next=\"start\" -->\n";
  const std::string last = "<!-- reply=\"end\" -->\n";
  std::vector<std::string> blocks;
  for (std::size_t at = page.find(first); at != std::string::npos; at = page.find(first, at + 1)) {
    std::size_t end = page.find(last, at);
    // A start marker with no end after it ends the search, so a page with a broken block yields
    // fewer blocks than the two that the tests expect.
    if (end == std::string::npos) break;
    // The end position is where the closing marker begins; adding its size takes the marker into
    // the block.
    blocks.push_back(page.substr(at, end + last.size() - at));
  }
  return blocks;
}

// Six messages: 0 answered by 1, 2 and 3; 4 possibly answered by 5 (found
// by subject only); 3 has its address as its name.
class article_writer_test : public page_test {
 protected:
  void SetUp() override {
    page_test::SetUp();
    message_fields first = plain_fields("Ann", "Plans for 2.0");
    first.date = "Mon, 6 Jan 1997 10:00:00 +0000";
    add_message(first, {"From: Ann <ann@x.org>\n", "\n", "Let us plan.\n", ""});
    add_message(plain_fields("Bob", "Re: Plans for 2.0", "m0@x.org"));
    add_message(plain_fields("Cy", "Re: Plans for 2.0", "m0@x.org"));
    message_fields same = plain_fields("dee@x.org", "Re: Plans for 2.0", "m0@x.org");
    same.email = "dee@x.org";
    add_message(same);
    add_message(plain_fields("Eve", "Release notes"));
    // This names the subject of message 4 where an id would stand, so the link between the two is
    // shown as "Maybe".
    add_message(plain_fields("Fay", "Re: Release notes", "Release notes"), {"\n", "Agreed.\n"});
    finish();
  }

  std::string written_files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out.path()))
      names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order; sorting makes the result comparable. Each name
    // is followed by a blank, so an empty directory gives an empty string.
    std::sort(names.begin(), names.end());
    std::string all;
    for (const auto& name : names) all += name + " ";
    return all;
  }
};

// The fragment is the message number, which leads from the page back to its own entry in each
// index.
const std::string index_links_0 =
    "<li> <b>Messages sorted by:</b> <a href=\"index.html#0\">[ date ]</a>"
    "<a href=\"thread.html#0\">[ thread ]</a><a href=\"subject.html#0\">[ subject ]</a>"
    "<a href=\"author.html#0\">[ author ]</a>\n";

// Message 0 has no "Previous message" line. Its first reply is listed three times, as the next
// message, as the next in the thread and as a reply.
const std::string navigation_0 =
    "<!-- next=\"start\" -->\n"
    "<li> <b>Next message:</b> <a href=\"0001.html\">Bob: \"Re: Plans for 2.0\"</a>\n"
    "<!-- nextthread=\"start\" -->\n"
    "<li> <b>Next in thread:</b> <a href=\"0001.html\">Bob: \"Re: Plans for 2.0\"</a>\n"
    "<li> <b>Reply:</b> <a href=\"0001.html\">Bob: \"Re: Plans for 2.0\"</a>\n"
    "<li> <b>Reply:</b> <a href=\"0002.html\">Cy: \"Re: Plans for 2.0\"</a>\n"
    "<li> <b>Reply:</b> <a href=\"0003.html\">dee@x.org: \"Re: Plans for 2.0\"</a>\n"
    "<!-- reply=\"end\" -->\n";

// Strings in one file are initialised from top to bottom, so index_links_0 and navigation_0 must
// stay above this one, which joins them. The links to the indexes appear just in the upper list,
// the navigation in both. The emptied last line of the body leaves no trace in the page.
const std::string page_0 =
    "<!-- received=\"Fri Jan 01 10:00:00 1997 UTC\" -->\n"
    "<!-- sent=\"Mon, 6 Jan 1997 10:00:00 +0000\" -->\n"
    "<!-- name=\"Ann\" -->\n"
    "<!-- email=\"ann@x.org\" -->\n"
    "<!-- subject=\"Plans for 2.0\" -->\n"
    "<!-- id=\"m0@x.org\" -->\n"
    "<!-- inreplyto=\"\" -->\n"
    "<title>devel: Plans for 2.0</title>\n"
    "<h1>Plans for 2.0</h1>\n"
    "<b>Ann</b> (<a href=\"mailto:ann@x.org\"><i>ann@x.org</i></a>)<br>\n"
    "<i>Mon, 6 Jan 1997 10:00:00 +0000</i>\n"
    "<p>\n"
    "<ul>\n" +
    index_links_0 + navigation_0 +
    "</ul>\n"
    "<hr>\n"
    "<!-- body=\"start\" -->\n"
    "<pre>\n"
    "From: Ann &lt;<a href=\"mailto:ann@x.org\">ann@x.org</a>&gt;<br>\n"
    "</pre>\n"
    "<p>\n"
    "Let us plan.<br>\n"
    "<!-- body=\"end\" -->\n"
    "<hr>\n"
    "<p>\n"
    "<ul>\n" +
    navigation_0 + "</ul>\n";

// The last message has no next one and nothing further in its thread. The nextthread marker is
// written all the same, so the markers can be found on a page that has no such link.
const std::string navigation_5 =
    "<!-- next=\"start\" -->\n"
    "<li> <b>Previous message:</b> <a href=\"0004.html\">Eve: \"Release notes\"</a>\n"
    "<li> <b>Maybe in reply to:</b> <a href=\"0004.html\">Eve: \"Release notes\"</a>\n"
    "<!-- nextthread=\"start\" -->\n"
    "<!-- reply=\"end\" -->\n";

// The message has no date, which shows as "(no date)" in the comment and in the text. Its body
// begins with the blank line, so the header block is empty, and no paragraph mark follows it as
// one does on page 0.
const std::string page_5 =
    "<!-- received=\"Fri Jan 06 10:00:00 1997 UTC\" -->\n"
    "<!-- sent=\"(no date)\" -->\n"
    "<!-- name=\"Fay\" -->\n"
    "<!-- email=\"fay@x.org\" -->\n"
    "<!-- subject=\"Re: Release notes\" -->\n"
    "<!-- id=\"m5@x.org\" -->\n"
    "<!-- inreplyto=\"Release notes\" -->\n"
    "<title>devel: Re: Release notes</title>\n"
    "<h1>Re: Release notes</h1>\n"
    "<b>Fay</b> (<a href=\"mailto:fay@x.org\"><i>fay@x.org</i></a>)<br>\n"
    "<i>(no date)</i>\n"
    "<p>\n"
    "<ul>\n"
    "<li> <b>Messages sorted by:</b> <a href=\"index.html#5\">[ date ]</a>"
    "<a href=\"thread.html#5\">[ thread ]</a><a href=\"subject.html#5\">[ subject ]</a>"
    "<a href=\"author.html#5\">[ author ]</a>\n" +
    navigation_5 +
    "</ul>\n"
    "<hr>\n"
    "<!-- body=\"start\" -->\n"
    "<pre>\n"
    "</pre>\n"
    "Agreed.<br>\n"
    "<!-- body=\"end\" -->\n"
    "<hr>\n"
    "<p>\n"
    "<ul>\n" +
    navigation_5 + "</ul>\n";

}  // namespace

TEST_F(article_writer_test, WritesTheFirstAndTheLastPage) {
  write_pages();
  EXPECT_EQ(page(0), page_0);
  EXPECT_EQ(page(5), page_5);
  EXPECT_EQ(written_files(), "0000.html 0001.html 0002.html 0003.html 0004.html 0005.html ");
}

TEST_F(article_writer_test, NavigationBlocksAppearTwiceAlike) {
  write_pages();
  struct {
    std::int32_t n;
    // Message 3 is the last reply of its thread and so has no "Next in thread", although message 4
    // follows by number. Message 4 begins a thread of its own, yet its previous message is still
    // 3.
    std::string links;  // between the next and the nextthread markers, then up to reply
  } cases[] = {
      {1,
       "<li> <b>Next message:</b> <a href=\"0002.html\">Cy: \"Re: Plans for 2.0\"</a>\n"
       "<li> <b>Previous message:</b> <a href=\"0000.html\">Ann: \"Plans for 2.0\"</a>\n"
       "<li> <b>In reply to:</b> <a href=\"0000.html\">Ann: \"Plans for 2.0\"</a>\n"
       "<!-- nextthread=\"start\" -->\n"
       "<li> <b>Next in thread:</b> <a href=\"0002.html\">Cy: \"Re: Plans for 2.0\"</a>\n"},
      {3,
       "<li> <b>Next message:</b> <a href=\"0004.html\">Eve: \"Release notes\"</a>\n"
       "<li> <b>Previous message:</b> <a href=\"0002.html\">Cy: \"Re: Plans for 2.0\"</a>\n"
       "<li> <b>In reply to:</b> <a href=\"0000.html\">Ann: \"Plans for 2.0\"</a>\n"
       "<!-- nextthread=\"start\" -->\n"},
      {4,
       "<li> <b>Next message:</b> <a href=\"0005.html\">Fay: \"Re: Release notes\"</a>\n"
       "<li> <b>Previous message:</b> <a href=\"0003.html\">dee@x.org: \"Re: Plans for "
       "2.0\"</a>\n"
       "<!-- nextthread=\"start\" -->\n"
       "<li> <b>Next in thread:</b> <a href=\"0005.html\">Fay: \"Re: Release notes\"</a>\n"
       "<li> <b>Maybe reply:</b> <a href=\"0005.html\">Fay: \"Re: Release notes\"</a>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    std::string expected = "<!-- next=\"start\" -->\n" + c.links + "<!-- reply=\"end\" -->\n";
    EXPECT_EQ(navigation_blocks(page(c.n)), (std::vector<std::string>{expected, expected}));
  }
  // The table covers three pages in detail; this loop holds the other three to the same rule, two
  // blocks with equal text.
  for (std::int32_t n = 0; n <= 5; ++n) {
    SCOPED_TRACE(n);
    std::vector<std::string> blocks = navigation_blocks(page(n));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], blocks[1]);
  }
}

TEST_F(article_writer_test, SenderLineOfANameThatIsTheAddress) {
  write_pages();
  // With a name equal to the address, the line shows the linked address once, without the bold
  // name and the parentheses.
  EXPECT_NE(page(3).find("\n<h1>Re: Plans for 2.0</h1>\n"
                         "<a href=\"mailto:dee@x.org\"><i>dee@x.org</i></a><br>\n"
                         "<i>(no date)</i>\n"),
            std::string::npos);
}

TEST_F(article_writer_test, SkipsExistingPagesAndStopsThePercentage) {
  settings.progress = 1;
  // The mode for new pages differs from the one given to the old page, so the bits tell which
  // files this run has created.
  settings.filemode = 0640;
  write_file(out.file("0002.html"), "old page\n");
  ::chmod(out.file("0002.html").c_str(), 0600);
  testing::internal::CaptureStdout();
  write_pages();
  std::string progress = testing::internal::GetCapturedStdout();
  // The display shows 0% at the first page and nothing after it, since page 2 exists and is
  // skipped. The last four backspaces and four blanks wipe the figure from the line.
  EXPECT_EQ(progress,
            "Writing articles to \"" + out.path() + "\"...    \b\b\b\b  0%\b\b\b\b    \n");
  EXPECT_EQ(read_file(out.file("0002.html")), "old page\n");
  // Text and bits are both unchanged, while page 3 after it is still written: a skipped page does
  // not end the run.
  EXPECT_EQ(mode_of(out.file("0002.html")), 0600);
  EXPECT_EQ(mode_of(out.file("0003.html")), 0640);
  EXPECT_EQ(page(0), page_0);
}

TEST_F(article_writer_test, OverwriteRewritesExistingPagesKeepingTheirBits) {
  settings.overwrite = 1;
  settings.filemode = 0640;
  write_file(out.file("0000.html"), "old page\n");
  ::chmod(out.file("0000.html").c_str(), 0600);
  write_pages();
  EXPECT_EQ(page(0), page_0);
  // The replaced page keeps the 0600 it had, and filemode applies just to pages that did not exist
  // before.
  EXPECT_EQ(mode_of(out.file("0000.html")), 0600);
  EXPECT_EQ(mode_of(out.file("0001.html")), 0640);
  EXPECT_EQ(written_files(), "0000.html 0001.html 0002.html 0003.html 0004.html 0005.html ");
}

TEST_F(article_writer_test, DirectoryWithATrailingSlash) {
  // The directory is passed with the slash added, and the page is then read under the usual path.
  write_articles(out.path() + "/", "devel", 0, 0);
  EXPECT_EQ(page(0), page_0);
}

// In an update run the writer starts at the new number; without a new
// message it puts the last number back to the last page.
TEST_F(article_writer_test, LastMessageNumberFollowsTheLastPageFound) {
  // The messages run from 0 to 5, so starting at 6 finds none: the number falls back to 5 and no
  // page is written.
  store.last_message_number = 6;
  write_pages(6);
  EXPECT_EQ(store.last_message_number, 5);
  EXPECT_EQ(written_files(), "");
  // Starting at 5 does find a message. The number then stays at 9, although that is beyond the
  // last message, and just the one page appears.
  settings.overwrite = 1;
  store.last_message_number = 9;
  write_pages(5);
  EXPECT_EQ(store.last_message_number, 9);
  EXPECT_EQ(written_files(), "0005.html ");
}

// Earlier pages stay whole when a later page cannot be written, and no
// temporary file is left behind.
TEST_F(article_writer_test, WriteFailureLeavesEarlierPagesIntact) {
  write_file(out.file("0000.html"), "old 0\n");
  write_file(out.file("0001.html"), "old 1\n");
  settings.overwrite = 1;
  // Page 0 fits under the file size limit, page 1 does not.
  auto write_with_size_limit = [this] {
    // EXPECT_EXIT runs this in a child process, so the signal setting, the limit and the new store
    // do not reach the other tests. Without ignoring the signal, passing the limit would kill the
    // process, and the writer could not report the failed write.
    std::signal(SIGXFSZ, SIG_IGN);
    // The two long lines of message 1 have 901 bytes each, 1802 together, which is more than 1500
    // before any markup is added.
    rlimit limit{1500, 1500};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Drops the six messages of the fixture, leaving the two added below.
    reset_store();
    add_message(plain_fields("Ann", "a"));
    std::string line(900, 'x');
    line += '\n';
    add_message(plain_fields("Bob", "b"), {"\n", line, line});
    finish();
    write_pages();
  };
  EXPECT_EXIT(write_with_size_limit(), testing::ExitedWithCode(255),
              testing::Eq("corvane: Couldn't write \"" + out.file("0001.html") +
                          "\".\ncorvane: type \"corvane -z\" for options.\n"));
  // The child wrote into the same directory, so its results can be read here. Page 0 was replaced,
  // page 1 kept its old text, and the list of names shows no further file.
  EXPECT_NE(read_file(out.file("0000.html")), "old 0\n");
  EXPECT_EQ(read_file(out.file("0001.html")), "old 1\n");
  EXPECT_EQ(written_files(), "0000.html 0001.html ");
}

TEST(article_progress, PercentagesOfTwelveAndOfOneMessage) {
  struct {
    int messages;
    std::string expected;
  } cases[] = {
      {12, "\b\b\b\b  0%\b\b\b\b 45%\b\b\b\b 91%"},
      {1, "\b\b\b\b100%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.messages);
    reset_settings();
    reset_store();
    scoped_temp_dir out;
    for (int n = 0; n < c.messages; ++n) {
      message_fields fields = plain_fields("Ann", "s");
      // Gives the messages distinct ids, which their equal names and subjects would not tell
      // apart.
      fields.msgid = "m" + std::to_string(n);
      insert_message(n, fields, make_body({"\n"}));
      insert_sorted_all(n, fields.subject);
    }
    // Threads are built once the messages are in the store and the sorted lists. This test does
    // without the page fixture, so it takes these steps itself, as well as setting the last
    // number.
    build_threads(settings.reverse != 0);
    store.last_message_number = c.messages - 1;
    testing::internal::CaptureStdout();
    write_articles(out.path(), "devel", 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Writing articles to \"" + out.path() + "\"...    " + c.expected + "\b\b\b\b    \n");
  }
}

TEST(page_name, FourDigitsAtLeast) {
  EXPECT_EQ(page_name(0), "0000.html");
  EXPECT_EQ(page_name(7), "0007.html");
  EXPECT_EQ(page_name(9999), "9999.html");
  EXPECT_EQ(page_name(12345), "12345.html");
  EXPECT_EQ(page_name(2147483647), "2147483647.html");
  // As "%.4d" writes a negative number: the sign before four digits.
  EXPECT_EQ(page_name(-1), "-0001.html");
  // The lowest int is written as a difference because 2147483648 alone does not fit an int.
  EXPECT_EQ(page_name(-2147483647 - 1), "-2147483648.html");
}

TEST(page_name, SavedMessagesAndThreadMailboxesAreNamedLikePages) {
  EXPECT_EQ(saved_message_name(7), "0007.txt");
  EXPECT_EQ(saved_message_name(12345), "12345.txt");
  EXPECT_EQ(thread_mailbox_name(0), "t/0000.mbox");
  EXPECT_EQ(thread_mailbox_name(12345), "t/12345.mbox");
}

TEST(write_comment, WritesTheValueAsGiven) {
  std::string out;
  // The value is not escaped here, so that is up to the caller: a --> inside it would end the
  // comment early.
  write_comment(out, "name", "Joe \"J\" <x>");
  EXPECT_EQ(out, "<!-- name=\"Joe \"J\" <x>\" -->\n");
}

TEST(write_footer, LinksTheDocumentation) {
  reset_settings();
  std::string out;
  write_footer(out);
  EXPECT_EQ(out, std::string("<hr>\n<i>This archive was generated by <a href=\"") +
                     CORVANE_DOCS_URL + "\">corvane 1.02</a>.</i>\n");
}

// A run of many pages asks the directory once which pages exist; the
// answer must be the one a status call per page gives: a regular file or a
// link to one is kept, a dangling link or a directory entry of another
// kind is not a page.
class many_pages_test : public page_test {
 protected:
  static constexpr int count = 300;
  void SetUp() override {
    page_test::SetUp();
    for (int i = 0; i < count; ++i) add_message(plain_fields("Ann", "topic " + std::to_string(i)));
    finish();
  }
};

// Workers writing a folder built fresh keep a page's text for the hook
// only where it is wanted; every file is written whole either way.
TEST_F(many_pages_test, WorkersDropTheTextsNotWanted) {
  // Pages are written into the folder that begin_fresh_build returns and are read under the
  // archive's own path after finish_fresh_build, so the order of these calls matters.
  std::string archive = out.file("archive");
  std::string folder = begin_fresh_build(archive);
  make_archive_dir(folder, false);
  // The starting value tells a hook that was never called, "none", from one that was called with
  // an empty text.
  std::vector<std::string> texts(count, "none");
  write_articles(
      folder, "devel", 0, 0,
      [&texts](std::int32_t n, std::string_view page, const file_identity&) {
        // Each call sets the element of its own page, so the result does not depend on the order
        // in which the pages are finished.
        texts[static_cast<std::size_t>(n)] = page;
      },
      2, nullptr, [](std::int32_t n) { return n % 3 == 0; });
  finish_fresh_build();
  for (int n = 0; n < count; ++n) {
    std::string file = read_file(path_in_dir(archive, page_name(n)));
    ASSERT_NE(file.find("<h1>topic " + std::to_string(n) + "</h1>"), std::string::npos) << n;
    // Pages 0, 3, 6 and so on must reach the hook with exactly the text of the file, the others
    // with an empty text.
    EXPECT_EQ(texts[static_cast<std::size_t>(n)], n % 3 == 0 ? file : "") << n;
  }
}

TEST_F(many_pages_test, SkipsTheSamePagesAsAStatusCallWould) {
  write_file(out.file("0005.html"), "old page\n");
  // The target of the link at page 10 has a name that is no page name. The link at page 20 points
  // to nothing.
  write_file(out.file("target"), "linked page\n");
  ::symlink("target", out.file("0010.html").c_str());
  ::symlink("missing", out.file("0020.html").c_str());
  write_pages();
  EXPECT_EQ(read_file(out.file("0005.html")), "old page\n");
  EXPECT_EQ(read_file(out.file("0010.html")), "linked page\n");
  // The dangling link counts as no page, so page 20 is written; page 10 still shows the text of
  // its target.
  EXPECT_NE(read_file(out.file("0020.html")).find("<h1>topic 20</h1>"), std::string::npos);
  EXPECT_NE(read_file(out.file("0299.html")).find("<h1>topic 299</h1>"), std::string::npos);
  EXPECT_EQ(store.last_message_number, count - 1);
}
