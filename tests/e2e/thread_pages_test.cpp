// Whole runs with the threadpages setting: a page per thread in the thread
// folder, cut into parts, linked from every article page of the thread;
// the same pages from an archive built message by message as from a
// normal run, however the new messages reshape the threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "e2e/link_check.h"
#include "support/child_process.h"
#include "support/run_binary.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"

namespace {

using environment = std::map<std::string, std::string>;

std::string source_file(const std::string& relative) { return std::string(CORVANE_SOURCE_DIR) + "/" + relative; }

environment settings_env(const std::string& home, const environment& extra) {
  environment env = quiet_environment(home);
  env.insert(extra.begin(), extra.end());
  return env;
}

run_result convert(const std::string& mailbox, const std::string& dir, const environment& extra) {
  scoped_temp_dir home;
  return run_corvane({{"-c", "NONE", "-i", "-d", dir, "-l", "kiln"}, settings_env(home.path(), extra), mailbox, ""});
}

void update(const std::string& message, const std::string& dir, const environment& extra) {
  scoped_temp_dir home;
  run_result run = run_corvane(
      {{"-c", "NONE", "-u", "-i", "-d", dir, "-l", "kiln"}, settings_env(home.path(), extra), message, ""});
  ASSERT_EQ(run.status, 0) << run.err;
}

// One message: the minute of its date after 09:00, its id, reference and subject.
std::string message(int minute, const std::string& id, const std::string& reference, const std::string& subject,
                    const std::string& body = "Text.\n") {
  char separator[80];
  std::snprintf(separator, sizeof separator, "From ann@example.org Mon Mar  2 %02d:%02d:00 2026\n", 9 + minute / 60,
                minute % 60);
  std::string text = separator;
  text += "From: Ann <ann@example.org>\n";
  text += "Message-Id: <" + id + ">\n";
  if (!reference.empty()) text += "In-Reply-To: <" + reference + ">\n";
  text += "Subject: " + subject + "\n\n" + body + "\n";
  return text;
}

// New messages that reshape the threads before them: 3 is the message
// that 1 answered, 5 the subject that 4 answered, 7 closes a ring with 6,
// 8 answers itself, 12 is the message that 10 and 11 answered (it joins
// their two threads), 13 to 15 go deeper than the indentation does, and
// 15 also changes the subject; 18 takes over the thread of 16 and 17,
// which had a page.
const std::string reshaping_mailbox =
    message(0, "p1@x", "", "Plans") + message(1, "b1@x", "late@x", "Re: Budget") +
    message(2, "p2@x", "p1@x", "Re: Plans", "> Plans\nReply.\n") + message(3, "late@x", "", "Budget") +
    message(4, "t1@x", "", "Re: Travel") + message(5, "t0@x", "", "Travel") +
    message(6, "r1@x", "r2@x", "Ring one") + message(7, "r2@x", "r1@x", "Ring two") +
    message(8, "s1@x", "s1@x", "Myself") + message(9, "p3@x", "p2@x", "Re: Plans", ">From the minutes.\n") +
    message(10, "a1@x", "j0@x", "Re: Joined") + message(11, "a2@x", "j0@x", "Re: Joined") +
    message(12, "j0@x", "", "Joined") + message(13, "p4@x", "p3@x", "Re: Plans") +
    message(14, "p5@x", "p4@x", "Re: Plans") + message(15, "p6@x", "p5@x", "Plans changed") +
    message(16, "x1@x", "x0@x", "Re: Glaze") + message(17, "x2@x", "x1@x", "Re: Glaze") +
    message(18, "x0@x", "", "Glaze");

// The whole-thread line of every article page of `dir`.
std::string whole_thread_lines(const std::string& dir) {
  std::string lines;
  for (const std::string& name : file_names(dir)) {
    if (!is_article_page(name)) continue;
    std::string page = read_file(dir + "/" + name);
    std::size_t at = page.find("<li> <b>Thread:</b>");
    if (at != std::string::npos) lines += name + ": " + page.substr(at, page.find('\n', at) - at + 1);
  }
  return lines;
}

// The thread index lines of `dir` and its volumes that link a thread page.
std::string thread_index_links(const std::string& dir) {
  std::string lines;
  for (const std::string& name : html_files_below(dir)) {
    if (!name.ends_with("thread.html") && name != "index.html") continue;
    std::string page = read_file(dir + "/" + name);
    for (std::size_t at = page.find("[ whole thread ]"); at != std::string::npos;
         at = page.find("[ whole thread ]", at + 1)) {
      std::size_t start = page.rfind('\n', at) + 1;
      lines += name + ": " + page.substr(start, page.find('\n', at) - start + 1);
    }
  }
  return lines;
}

// `mailbox` with message i dated on day i + 1 of its month, so that with
// daily volumes every message has a volume of its own.
std::string spread_over_days(const std::string& mailbox) {
  std::string spread;
  int day = 1;
  for (std::string message : split_messages(mailbox)) {
    char date[16];
    std::snprintf(date, sizeof date, "Mar %2d", day++);
    message.replace(message.find("Mar  2"), 6, date);
    spread += message;
  }
  return spread;
}

// The anchors of the message sections of a thread page, in order.
std::vector<std::string> section_anchors(const std::string& page) {
  std::vector<std::string> anchors;
  for (std::size_t at = page.find("<h2><a name=\""); at != std::string::npos;
       at = page.find("<h2><a name=\"", at + 1)) {
    std::size_t start = at + 13;
    anchors.push_back(page.substr(start, page.find('"', start) - start));
  }
  for (std::size_t at = page.find("<article id=\""); at != std::string::npos;
       at = page.find("<article id=\"", at + 1)) {
    std::size_t start = at + 13;
    anchors.push_back(page.substr(start, page.find('"', start) - start));
  }
  return anchors;
}

// The text of a thread page with the link of each In-Reply-To header line
// left out. A message that arrives before the one it answers has that line
// linked on its page only when the pages are written after both: an update
// run does not rewrite the body of an older page, and a section shows the
// body of its message's page.
std::string without_reference_links(const std::string& page) {
  static const std::regex linked("In-Reply-To: <a href=\"[^\"]*\">([^\n]*)</a>\n<br>\n");
  return std::regex_replace(page, linked, "In-Reply-To: $1<br>\n");
}

// "" when the thread folders `a` and `b` hold the same thread pages, up to
// those links.
std::string compare_thread_pages(const std::string& a, const std::string& b) {
  std::string report;
  if (file_names(a) != file_names(b)) report += "the files differ\n";
  for (const std::string& name : file_names(a)) {
    std::string difference = first_difference(without_reference_links(read_file(a + "/" + name)),
                                              without_reference_links(read_file(b + "/" + name)));
    if (!difference.empty()) report += name + ": " + difference;
  }
  return report;
}

std::vector<std::string> numbers(int from, int to) {
  std::vector<std::string> list;
  for (int n = from; n < to; ++n) list.push_back(std::to_string(n));
  return list;
}

}  // namespace

// A nested thread gives the hand-written page: sections in thread order,
// indented by depth up to four levels, the subject only where it differs
// from the parent's after "Re:", the body as its own page shows it with
// its links led up from the thread folder. A message alone has no page.
TEST(ThreadPages, NestedThreadGivesTheHandWrittenPage) {
  scoped_temp_dir work;
  std::string dir = work.file("out");
  ASSERT_EQ(convert(read_file(source_file("tests/e2e/thread_pages/nested.mbox")), dir, {{"CV_THREADPAGES", "1"}}).status, 0);
  EXPECT_EQ(file_names(dir + "/t"), std::vector<std::string>{"0000.html"});
  EXPECT_EQ(first_difference(read_file(source_file("tests/e2e/thread_pages/expected/0000.html")),
                             read_file(dir + "/t/0000.html")),
            "");
  std::string lines;
  for (int n = 0; n < 7; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.html", n);
    lines += std::string(name) + ": <li> <b>Thread:</b> <a href=\"t/0000.html#" + std::to_string(n) +
             "\">[ whole thread ]</a>\n";
  }
  EXPECT_EQ(whole_thread_lines(dir), lines);
  EXPECT_EQ(broken_links(dir), std::vector<std::string>{});
  EXPECT_EQ(broken_links(dir + "/t"), std::vector<std::string>{});
}

// The body of each section is the body of the message's own page, byte
// for byte but for the links that lead up a folder, with every setting
// that shapes bodies; with the theme, quoted lines fold into <details>.
TEST(ThreadPages, SectionsHoldTheBodiesOfTheirPages) {
  const environment variants[] = {{},
                                  {{"CV_THEME", "1"}},
                                  {{"CV_MIME", "1"}, {"CV_HIDEADDRESSES", "1"}},
                                  {{"CV_SHOWHTML", "0"}, {"CV_THEME", "1"}}};
  for (const environment& variant : variants) {
    environment settings = variant;
    settings["CV_THREADPAGES"] = "1";
    scoped_temp_dir work;
    std::string dir = work.file("out");
    ASSERT_EQ(convert(read_file(source_file("tests/e2e/thread_pages/nested.mbox")), dir, settings).status, 0);
    std::string thread = read_file(dir + "/t/0000.html");
    bool themed = variant.count("CV_THEME") != 0;
    for (int n = 0; n < 7; ++n) {
      SCOPED_TRACE(n);
      std::string page = read_file(dir + "/000" + std::to_string(n) + ".html");
      std::size_t start = page.find("<!-- body=\"start\" -->\n") + 22;
      std::string body = page.substr(start, page.find("<!-- body=\"end\" -->") - start);
      std::string led_up = substitute(body, {{"href=\"000", "href=\"../000"}});
      if (themed && variant.count("CV_SHOWHTML") == 0)
        led_up = substitute(led_up, {{"<i class=\"quote q1\">",
                                      "<details class=\"quoted\"><summary>Quoted text</summary>\n<i class=\"quote q1\">"},
                                     {"</i><br>\n", "</i><br>\n</details>\n"}});
      EXPECT_NE(thread.find(led_up), std::string::npos) << led_up;
    }
    EXPECT_EQ(thread.find("ann@example.org") == std::string::npos, variant.count("CV_HIDEADDRESSES") != 0);
    EXPECT_EQ(broken_links(dir + "/t"), std::vector<std::string>{});
  }
}

// A thread of 250 messages comes in three parts of 100, 100 and 50, each
// holding the sections of its messages in thread order, linked to each
// other; every article page leads into the part that holds its section.
TEST(ThreadPages, LongThreadIsCutIntoPartsWithEveryAnchorInItsPart) {
  std::string mailbox = message(0, "m0@x", "", "Long");
  for (int n = 1; n < 250; ++n) mailbox += message(n, "m" + std::to_string(n) + "@x", "m0@x", "Re: Long");
  for (const char* theme : {"0", "1"}) {
    SCOPED_TRACE(theme);
    scoped_temp_dir work;
    std::string dir = work.file("out");
    ASSERT_EQ(convert(mailbox, dir, {{"CV_THREADPAGES", "1"}, {"CV_THEME", theme}}).status, 0);
    EXPECT_EQ(file_names(dir + "/t"), (std::vector<std::string>{"0000-2.html", "0000-3.html", "0000.html"}));
    EXPECT_EQ(section_anchors(read_file(dir + "/t/0000.html")), numbers(0, 100));
    EXPECT_EQ(section_anchors(read_file(dir + "/t/0000-2.html")), numbers(100, 200));
    EXPECT_EQ(section_anchors(read_file(dir + "/t/0000-3.html")), numbers(200, 250));
    std::string second = read_file(dir + "/t/0000-2.html");
    EXPECT_NE(second.find("<li> <b>Parts:</b> <a href=\"0000.html\">[ 1 ]</a><b>[ 2 ]</b><a href=\"0000-3.html\">[ 3 ]</a>"),
              std::string::npos);
    EXPECT_NE(second.find("<b>Messages:</b> 250 (101 to 200 on this page)"), std::string::npos);
    EXPECT_NE(read_file(dir + "/0099.html").find("href=\"t/0000.html#99\""), std::string::npos);
    EXPECT_NE(read_file(dir + "/0100.html").find("href=\"t/0000-2.html#100\""), std::string::npos);
    EXPECT_NE(read_file(dir + "/0249.html").find("href=\"t/0000-3.html#249\""), std::string::npos);
    EXPECT_EQ(broken_links(dir), std::vector<std::string>{});
    EXPECT_EQ(broken_links(dir + "/t"), std::vector<std::string>{});
  }
}

// Message by message, the archive has after every update run exactly the
// thread pages and whole-thread lines of a normal run over the messages so
// far, as new messages take older ones into their thread, join two
// threads, close a ring and answer themselves; so do the thread indexes'
// links to the thread pages. With volumes (whose update runs find threads
// through the volume tables; spread over days, with daily ones every
// message is in a volume of its own, with weekly ones threads cross from
// week to week), reverse, mime and raw.
// The thread folder holds every thread's mailbox too with raw on, and
// every thread's feed with feed on.
TEST(ThreadPages, UpdateRunsKeepThePagesOfANormalRun) {
  const environment variants[] = {{},
                                  {{"CV_VOLUME", "month"}},
                                  {{"CV_REVERSE", "1"}, {"CV_THEME", "1"}},
                                  {{"CV_MIME", "1"}, {"CV_VOLUME", "day"}},
                                  {{"CV_RAW", "1"}},
                                  {{"CV_FEED", "1"}, {"CV_VOLUME", "month"}, {"CV_THEME", "1"}},
                                  {{"CV_VOLUME", "week"}, {"CV_FEED", "1"}}};
  for (const environment& variant : variants) {
    std::string shown;
    for (const auto& [name, value] : variant) shown += " " + name + "=" + value;
    SCOPED_TRACE(shown);
    std::string volume = variant.count("CV_VOLUME") != 0 ? variant.at("CV_VOLUME") : "0";
    bool daily = volume == "day";
    std::vector<std::string> messages =
        split_messages(daily || volume == "week" ? spread_over_days(reshaping_mailbox) : reshaping_mailbox);
    environment settings = variant;
    settings["CV_THREADPAGES"] = "1";
    scoped_temp_dir work;
    std::string updated = work.file("updated");
    std::string so_far;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      SCOPED_TRACE(i);
      so_far += messages[i];
      std::string normal = work.file("normal" + std::to_string(i));
      ASSERT_EQ(convert(so_far, normal, settings).status, 0);
      update(messages[i], updated, settings);
      EXPECT_EQ(compare_thread_pages(normal + "/t", updated + "/t"), "");
      EXPECT_EQ(whole_thread_lines(updated), whole_thread_lines(normal));
      EXPECT_EQ(thread_index_links(updated), thread_index_links(normal));
      EXPECT_EQ(broken_links(updated + "/t"), std::vector<std::string>{});
    }
    std::vector<std::string> pages;
    for (const std::string& name : file_names(updated + "/t"))
      if (name.ends_with(".html")) pages.push_back(name);
    EXPECT_EQ(pages, (std::vector<std::string>{"0000.html", "0003.html", "0005.html", "0012.html", "0018.html"}));
    // The reply that 3 took over starts a tree in its own day, on 3's page.
    std::string expected_row = daily ? "2026-03-02/thread.html: <li> <a href=\"../0001.html\"><b>Re: Budget</b></a> "
                                       "<a name=\"1\"><i>Ann</i></a> <a href=\"../t/0003.html\">[ whole thread ]</a>\n"
                                     : "[ whole thread ]";
    EXPECT_NE(thread_index_links(updated).find(expected_row), std::string::npos) << thread_index_links(updated);
  }
}

// Off, nothing of it is written; a value other than 0 or 1 ends the run
// before anything is written.
TEST(ThreadPages, SettingOffWritesNoneAndAWrongValueIsRefused) {
  scoped_temp_dir work;
  ASSERT_EQ(convert(reshaping_mailbox, work.file("off"), {}).status, 0);
  EXPECT_EQ(file_names(work.file("off") + "/t"), std::vector<std::string>{});
  EXPECT_EQ(whole_thread_lines(work.file("off")), "");
  run_result refused = convert(reshaping_mailbox, work.file("refused"), {{"CV_THREADPAGES", "yes"}});
  EXPECT_EQ(refused.status, 255);
  EXPECT_NE(refused.err.find("The threadpages setting \"yes\" is not 0 or 1."), std::string::npos) << refused.err;
  EXPECT_EQ(file_names(work.file("refused")), std::vector<std::string>{});
}

namespace {

const std::map<std::string, std::string> tool_environment{{"PATH", "/usr/bin:/bin"}, {"HOME", "/nonexistent"}, {"LC_ALL", "C"}};

bool tool_missing(const std::string& command) {
  return run_process({{"sh", "-c", command + " >/dev/null 2>&1"}, tool_environment}).status != 0;
}

// Reads a feed with feedparser; prints "bozo" when it finds the feed not
// well-formed, then the link of every entry and whether it has a summary.
constexpr const char* feed_script = R"(
import sys, feedparser
feed = feedparser.parse(sys.argv[1])
if feed.bozo: print("bozo", feed.bozo_exception)
print(feed.feed.title)
for entry in feed.entries: print(entry.link.rsplit("/", 1)[-1], "summary" if entry.get("summary") else "")
)";

}  // namespace

// Every thread feed parses in a real feed library and lists exactly its
// thread's messages, newest first (the messages' dates run with their
// numbers), each with its summary (none for 9, whose one line is quoted);
// the thread page links its feed.
TEST(ThreadPages, ThreadFeedsParseAndListTheirThreadsMessages) {
  if (tool_missing("python3 -c 'import feedparser'")) GTEST_SKIP() << "Python's feedparser is not installed";
  scoped_temp_dir work;
  std::string dir = work.file("out");
  ASSERT_EQ(convert(reshaping_mailbox, dir, {{"CV_THREADPAGES", "1"}, {"CV_FEED", "1"}}).status, 0);
  std::vector<std::string> feeds;
  for (const std::string& name : file_names(dir + "/t"))
    if (name.ends_with(".atom")) feeds.push_back(name);
  EXPECT_EQ(feeds, (std::vector<std::string>{"0000.atom", "0003.atom", "0005.atom", "0012.atom", "0018.atom"}));
  for (const std::string& name : feeds) {
    SCOPED_TRACE(name);
    std::string page_name = name.substr(0, 4) + ".html";
    std::string page = read_file(dir + "/t/" + page_name);
    EXPECT_NE(page.find("<link rel=\"alternate\" type=\"application/atom+xml\" href=\"" + name + "\">"),
              std::string::npos);
    std::vector<std::string> members = section_anchors(page);
    std::sort(members.begin(), members.end(), [](const std::string& a, const std::string& b) { return std::stoi(a) > std::stoi(b); });
    run_result parsed = run_process({{"python3", "-c", feed_script, dir + "/t/" + name}, tool_environment});
    ASSERT_EQ(parsed.status, 0) << parsed.err;
    std::string expected = "kiln: " + std::string(name == "0000.atom" ? "Plans" : name == "0003.atom" ? "Budget"
                                                  : name == "0005.atom" ? "Travel"
                                                  : name == "0012.atom" ? "Joined" : "Glaze") + "\n";
    for (const std::string& m : members) {
      char page_of[16];
      std::snprintf(page_of, sizeof page_of, "%04d.html", std::stoi(m));
      expected += std::string(page_of) + (m == "9" ? " \n" : " summary\n");
    }
    EXPECT_EQ(parsed.out, expected);
  }
}

// A link checker walks an archive with thread pages, volumes, search and
// feed from its volume list and finds every link and every anchor.
TEST(ThreadPages, LinkCheckerFindsEveryLinkAndAnchor) {
  if (tool_missing("linkchecker --version")) GTEST_SKIP() << "linkchecker is not installed";
  // No ring of replies and no message answering itself: the thread index
  // lists neither, and their pages' links to it find no anchor.
  std::string mailbox = read_file(source_file("examples/sample.mbox")) +
                        read_file(source_file("tests/e2e/thread_pages/nested.mbox"));
  for (const char* theme : {"0", "1"}) {
    SCOPED_TRACE(theme);
    scoped_temp_dir work;
    std::string dir = work.file("out");
    ASSERT_EQ(convert(mailbox, dir, {{"CV_THREADPAGES", "1"}, {"CV_FEED", "1"}, {"CV_SEARCH", "1"},
                                     {"CV_VOLUME", "month"}, {"CV_THEME", theme}, {"CV_ARCHIVES", "NONE"}})
                  .status,
              0);
    write_file(work.file("linkcheckerrc"), "[AnchorCheck]\n");
    // Run as root it reads as nobody, who must reach the archive.
    run_process({{"chmod", "-R", "a+rX", work.path()}, tool_environment});
    run_result check = run_process({{"linkchecker", "-f", work.file("linkcheckerrc"), "--no-status", "-o", "text",
                                     "file://" + dir + "/index.html"},
                                    tool_environment});
    EXPECT_NE(check.out.find(" 0 warnings found. 0 errors found."), std::string::npos) << check.out;
    std::size_t thread_pages = 0;
    for (const std::string& name : file_names(dir + "/t")) thread_pages += name.ends_with(".html");
    EXPECT_EQ(thread_pages, 6u);
    EXPECT_NE(check.out.find("links in"), std::string::npos);
  }
}

// A message removed on request leaves its thread's page and feed: its
// section says it was removed, its body and sender are gone, its feed
// entry too, and the page and feed are those of a rebuild that keeps it
// removed.
TEST(ThreadPages, RemovedMessageLeavesItsThreadPageAndFeed) {
  scoped_temp_dir work;
  std::string dir = work.file("out");
  environment settings{{"CV_THREADPAGES", "1"}, {"CV_FEED", "1"}};
  std::string mailbox = read_file(source_file("tests/e2e/thread_pages/nested.mbox"));
  ASSERT_EQ(convert(mailbox, dir, settings).status, 0);
  ASSERT_NE(read_file(dir + "/t/0000.html").find("It depends on the clay."), std::string::npos);
  scoped_temp_dir home;
  environment removing = settings_env(home.path(), settings);
  removing["CV_REMOVE"] = "<k6@example.org>";
  run_result removed = run_corvane({{"-c", "NONE", "-u", "-d", dir, "-l", "kiln"}, removing, "", ""});
  ASSERT_EQ(removed.status, 0) << removed.err;
  std::string page = read_file(dir + "/t/0000.html");
  EXPECT_EQ(page.find("It depends on the clay."), std::string::npos);
  EXPECT_EQ(page.find("Dee"), std::string::npos);
  EXPECT_NE(page.find("This message was removed from the archive."), std::string::npos);
  std::string feed = read_file(dir + "/t/0000.atom");
  EXPECT_EQ(feed.find("0006.html"), std::string::npos);
  EXPECT_NE(feed.find("0005.html"), std::string::npos);
  // The rebuild reads the record of removed messages.
  std::string rebuilt = work.file("rebuilt");
  ASSERT_EQ(run_process({{"cp", "-r", dir, rebuilt}, tool_environment}).status, 0);
  scoped_temp_dir home2;
  ASSERT_EQ(run_corvane({{"-c", "NONE", "-x", "-i", "-d", rebuilt, "-l", "kiln"}, settings_env(home2.path(), settings),
                         mailbox, ""})
                .status,
            0);
  EXPECT_EQ(first_difference(read_file(rebuilt + "/t/0000.html"), page), "");
  EXPECT_EQ(first_difference(read_file(rebuilt + "/t/0000.atom"), feed), "");
}
