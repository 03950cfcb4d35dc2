// Archives of hostile mailboxes, checked without a browser: every page is
// parsed the way a browser parses it and must hold nothing that runs, and
// every message's words must reach its page.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "browser/hostile_fixtures.h"
#include "e2e/archive_tree.h"
#include "e2e/link_check.h"
#include "pages/markup_audit.h"
#include "support/temp_dir.h"

namespace {

// Pads to at least four digits and grows beyond that: 7 gives "0007.html" and 12345 gives
// "12345.html".
std::string page_file(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d.html", n);
  return name;
}

// The article pages of `dir`: the names made of digits and ".html".
std::vector<std::string> article_pages(const std::string& dir) {
  std::vector<std::string> pages;
  // The first character that is no digit must be the dot of the ending: in "0012.html" it is at 4,
  // which is 9 - 5, while in "thread.html" it is at 0. The size check keeps the subtraction from
  // wrapping and rejects a bare ".html". Names keep the order of file_names(), which the
  // comparison with ascending page numbers below relies on.
  for (const std::string& name : file_names(dir))
    if (name.size() > 5 && name.find_first_not_of("0123456789") == name.size() - 5 &&
        name.ends_with(".html"))
      pages.push_back(name);
  return pages;
}

}  // namespace

// Converts every fixture under both renderings, each pair into a directory of its own such as
// "crlf-html-headers", so no run finds the pages of another.
TEST(HostilePages, PagesHoldNothingThatRunsAndEveryMessagesText) {
  scoped_temp_dir home;
  for (const body_rendering& rendering : body_renderings()) {
    for (const hostile_fixture& fixture : hostile_fixtures()) {
      SCOPED_TRACE(fixture.name + " " + rendering.name);
      std::string dir = home.file(fixture.name + "-" + rendering.name);
      run_result result = convert_mailbox(fixture_mailbox(fixture), dir, rendering, home.path());
      // An assertion rather than an expectation, because the checks below read what this run
      // wrote. It ends the whole test, including the fixtures still to come.
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});
      std::vector<std::string> expected_pages;
      // One page per entry of `words`, numbered from 0. Comparing whole lists catches a lost
      // message as well as an extra one split off by a forged separator line.
      for (std::size_t n = 0; n < fixture.words.size(); ++n)
        expected_pages.push_back(page_file(static_cast<int>(n)));
      EXPECT_EQ(article_pages(dir), expected_pages);
      for (std::size_t n = 0; n < fixture.words.size(); ++n) {
        // Words are sought in the page's source, so they have to consist of characters that
        // escaping leaves alone.
        std::string page = read_file(dir + "/" + page_file(static_cast<int>(n)));
        for (const std::string& word : fixture.words[n])
          EXPECT_NE(page.find(word), std::string::npos)
              << page_file(static_cast<int>(n)) << ": " << word;
      }
      // The audit covers all listed files and not just the article pages, since subjects from the
      // messages also reach the indexes.
      for (const std::string& name : file_names(dir)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(audit_markup(read_file(dir + "/" + name)).findings, std::vector<std::string>{});
      }
      // Messages in a reply ring stay out of the thread index, so their
      // pages' thread links have no anchor to land on.
      if (fixture.name != "cycles") {
        EXPECT_EQ(broken_links(dir), std::vector<std::string>{});
      }
    }
  }
}

// What the hostile mailboxes must give beyond safety: long lines forge
// nothing, CR LF mailboxes are read, passages are recognised.
TEST(HostilePages, MalformedInputIsReadAsMeant) {
  scoped_temp_dir home;
  const body_rendering& html = body_renderings().front();
  // Each expected text is matched byte for byte, line ends included. The subject case of "crlf",
  // for example, fails if a CR is kept, because it would stand between "crlf" and the closing
  // quote.
  struct {
    const char* label;
    const char* fixture;
    int page;
    std::string expected;  // a text the page holds
  } cases[] = {
      {"a blank piece does not end a header", "passages", 13, "<!-- name=\"Real\" -->\n"},
      {"a forged separator stays in its body", "passages", 12,
       "<br>\nSubject: forged &lt;script&gt;"},
      {"a long line's second piece opens no passage", "passages", 11,
       "\n&lt;html&gt;&lt;img src=x onerror="},
      {"CR LF: fields without CR", "crlf", 1, "<!-- subject=\"Re: crlf\" -->\n"},
      {"CR LF: the reply is found", "crlf", 1, "<li> <b>In reply to:</b> <a href=\"0000.html\">"},
      {"CR LF: passage and signature", "crlf", 1, "\n<b>canaryC1</b>\n\n<pre>\n-- \nsig\n</pre>\n"},
      {"LF first: stray CRs stay", "mixed", 0, "bare\rcarriage return<br>\n"},
      {"LF first: a passage line ending in CR LF", "mixed", 1, "\n<b>canaryM1</b>\n"},
      {"lines before the first separator are a message", "no_separator", 0,
       "<!-- name=\"Orphan\" -->\n"},
      {"a message in a ring links the one it answers", "cycles", 3,
       "<li> <b>In reply to:</b> <a href=\"0005.html\">"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string dir = home.file(std::string(c.fixture));
    // Cases that share a fixture share its archive: the first one converts the mailbox and the
    // later ones find the directory, so the ten cases need five runs.
    if (!file_exists(dir)) {
      const hostile_fixture* fixture = nullptr;
      for (const hostile_fixture& candidate : hostile_fixtures())
        if (candidate.name == c.fixture) fixture = &candidate;
      // Stops on a fixture name that is not in the list, before the pointer is used.
      ASSERT_NE(fixture, nullptr);
      ASSERT_EQ(convert_mailbox(fixture_mailbox(*fixture), dir, html, home.path()).status, 0);
    }
    EXPECT_NE(read_file(dir + "/" + page_file(c.page)).find(c.expected), std::string::npos);
  }
}

// A thread as long as the mailbox: nothing recurses as deep as the chain.
TEST(HostilePages, ReplyChainOfTwoThousandMessages) {
  constexpr int count = 2000;
  scoped_temp_dir home;
  std::string mailbox = home.file("chain.mbox");
  write_file(mailbox, reply_chain_mailbox(count));
  std::string dir = home.file("out");
  run_result result = convert_mailbox(mailbox, dir, body_renderings().front(), home.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(article_pages(dir).size(), static_cast<std::size_t>(count));
  // Message n answers n - 1, so page 0 has links forward only and the last page has links back
  // only.
  for (int n = 0; n < count; ++n) {
    std::string page = read_file(dir + "/" + page_file(n));
    SCOPED_TRACE(page_file(n));
    // The line break after the number keeps "word1" from matching in "word10".
    EXPECT_NE(page.find("word" + std::to_string(n) + "<br>\n"), std::string::npos);
    if (n > 0) {
      EXPECT_NE(page.find("<b>In reply to:</b> <a href=\"" + page_file(n - 1) + "\">"),
                std::string::npos);
    }
    // With a single reply to each message, the next in the thread and the reply are the same page.
    if (n + 1 < count) {
      EXPECT_NE(page.find("<b>Next in thread:</b> <a href=\"" + page_file(n + 1) + "\">"),
                std::string::npos);
      EXPECT_NE(page.find("<b>Reply:</b> <a href=\"" + page_file(n + 1) + "\">"),
                std::string::npos);
    }
    // Stops at the first bad page instead of repeating a failure up to 2000 times. HasFailure()
    // also counts the page count check above, so if that failed the loop ends after page 0.
    if (testing::Test::HasFailure()) break;
  }
  std::string thread_index = read_file(dir + "/thread.html");
  for (int n = 0; n < count; ++n)
    ASSERT_NE(thread_index.find("<a href=\"" + page_file(n) + "\">"), std::string::npos) << n;
}

// A mailbox in date order: every page, and the date index in order.
TEST(HostilePages, TwentyThousandMessagesInDateOrder) {
  constexpr int count = 20000;
  scoped_temp_dir home;
  std::string mailbox = home.file("dated.mbox");
  write_file(mailbox, date_ordered_mailbox(count));
  std::string dir = home.file("out");
  run_result result = convert_mailbox(mailbox, dir, body_renderings().front(), home.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(article_pages(dir).size(), static_cast<std::size_t>(count));
  std::string date_index = read_file(dir + "/index.html");
  // Each search starts where the previous entry was found, so an entry that stands before its
  // predecessor is not found. This checks the order and avoids rescanning the index from its start
  // 20000 times.
  std::size_t at = 0;
  for (int n = 0; n < count; ++n) {
    // For n = 7 the entry links 0007.html, shows "topic 7" and names the anchor "7". The tag
    // closing the subject keeps "topic 7" from matching "topic 70".
    std::string entry = "<li> <a href=\"" + page_file(n) + "\"><b>topic " + std::to_string(n) +
                        "</b></a> <a name=\"" + std::to_string(n) + "\">";
    at = date_index.find(entry, at);
    // Has to end the test, as `at` would otherwise carry npos into the next search and every later
    // entry would fail too.
    ASSERT_NE(at, std::string::npos) << "entry " << n << " missing or out of order";
  }
  // The number in the text is count - 1 written out, so it has to change together with `count`.
  EXPECT_NE(read_file(dir + "/" + page_file(count - 1)).find("body 19999<br>\n"),
            std::string::npos);
}
