// The hostile archives loaded in a real browser: no payload runs, nothing
// is left that could run on a click, and every message's words are shown.
//
// Needs Debian's chromium. Without it the tests are skipped, except where
// the environment variable CI is set: there they fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "browser/chromium.h"
#include "browser/chromium_test.h"
#include "browser/frame_harness.h"
#include "e2e/archive_tree.h"
#include "hostile/hostile_fixtures.h"
#include "support/temp_dir.h"

namespace {

// Page time the browser gives the pages, and the real time it may take.
constexpr int page_time_ms = 5000;
constexpr int browser_timeout_seconds = 300;

std::string page_file(std::size_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "%04zu.html", n);
  return name;
}

class browser_test : public chromium_test {
 protected:
  // Loads the harness for `pages`, written into `dir`, in one browser run.
  // `harness_charset` replaces the harness's own "utf-8", so that a frame
  // that inherited it would read its page in that charset.
  harness_report load(const std::string& dir, const std::vector<harness_page>& pages,
                      const std::string& harness_charset = "utf-8") {
    std::string harness = dir + "/harness.html";
    write_file(harness, substitute(harness_html(pages, hostile_marker),
                                   {{"charset=\"utf-8\"", "charset=\"" + harness_charset + "\""}}));
    dom_dump dump =
        dump_dom(chromium_, harness, dir + "/.profile", page_time_ms, browser_timeout_seconds);
    EXPECT_TRUE(dump.finished) << "the browser did not finish in time";
    harness_report report = read_harness_report(dump.dom);
    EXPECT_TRUE(report.done) << dump.dom.substr(0, 4000);
    EXPECT_EQ(report.title, "harness");
    return report;
  }

  scoped_temp_dir work_;
};

}  // namespace

// With the theme on as well: the pages are then full documents with a
// head of their own, and still run nothing and show no foreign markup. And
// with every feature on at once (modern mail, monthly volumes, search,
// feed, theme, raw, thread pages, a reply address): the volumes' indexes
// and the thread pages too; and the thread pages in the plain frame, the
// bodies of every branch of the body writer in one page.
TEST_F(browser_test, HostileArchivesRunNothingAndShowEveryMessage) {
  // Between the first rendering and the last every branch of the body
  // writer is taken.
  struct {
    const body_rendering& rendering;
    int theme;
    bool every_feature;
    int threadpages = 0;
  } cases[] = {{body_renderings().front(), 0, false},
               {body_renderings().back(), 0, false},
               {body_renderings().front(), 1, false},
               {body_renderings().front(), 1, true},
               {body_renderings().back(), 0, false, 1}};
  for (const auto& c : cases) {
    // Short: the browser's socket path lies below it.
    std::string name = c.every_feature ? "all-on"
                                       : c.rendering.name + (c.theme == 1 ? "-themed" : "") +
                                             (c.threadpages == 1 ? "-threads" : "");
    SCOPED_TRACE(name);
    std::string root = work_.file(name);
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    std::vector<harness_page> pages;
    for (const hostile_fixture& fixture : hostile_fixtures()) {
      std::string dir = root + "/" + fixture.name;
      run_result result =
          c.every_feature
              ? convert_with_every_feature(fixture_mailbox(fixture), dir, work_.path())
              : convert_mailbox(fixture_mailbox(fixture), dir, c.rendering, work_.path(),
                                fixture.mime, c.theme, c.threadpages);
      ASSERT_EQ(result.status, 0) << fixture.name << ": " << result.err;
      for (std::size_t n = 0; n < fixture.words.size(); ++n)
        pages.push_back({fixture.name + "/" + page_file(n), fixture.words[n]});
      // The search page is the program's own form and script; it holds no mail.
      // A thread page shows its messages' bodies, whose words the
      // sections test finds; here it is loaded for what it must not do.
      for (const std::string& file : html_files_below(dir))
        if (!is_article_page(file) && file != "search.html")
          pages.push_back({fixture.name + "/" + file,
                           file.starts_with("t/") ? std::vector<std::string>{} : std::vector<std::string>{"hostile"}});
    }
    harness_report report = load(root, pages);
    for (const harness_page& page : pages) EXPECT_EQ(report.results[page.file], "ok") << page.file;
  }
}

// Modern mail in UTF-8: the browser reads pages and indexes as UTF-8 from
// their own declaration, so non-ASCII subjects, names and bodies reach the
// rendered page as the right characters. The harness declares another
// charset (its words are ASCII escapes), so a page without a declaration
// of its own would be read in that one.
TEST_F(browser_test, MimePagesShowTheirCharacters) {
  std::string dir = work_.file("mime");
  run_request request;
  request.args = {"-c", "NONE", "-m", std::string(CORVANE_SOURCE_DIR) + "/tests/e2e/mime/input.mbox",
                  "-d", dir, "-l", "mime"};
  request.env = quiet_environment(work_.path());
  request.env["CV_MIME"] = "1";
  run_result result = run_corvane(request);
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<harness_page> pages = {
      {"mime/0000.html", {"Gr\\u00fc\\u00dfe from the kiln meetup", "J\\u00fcrgen", "\\u2013 thanks"}},
      {"mime/0001.html", {"Ren\\u00e9 Dupr\\u00e9", "tr\\u00e8s bien", "equals sign = in it"}},
      {"mime/0002.html", {"\\u041f\\u0440\\u0438\\u0432\\u0435\\u0442!"}},
      {"mime/0004.html", {"Our new logo \\u2013 do you like it?"}},
      {"mime/0006.html", {"r\\u00e9sum\\u00e9.pdf"}},
      {"mime/index.html", {"Gr\\u00fc\\u00dfe from the kiln meetup", "Ren\\u00e9 Dupr\\u00e9"}},
      {"mime/author.html", {"Ren\\u00e9 Dupr\\u00e9"}},
  };
  harness_report report = load(work_.path(), pages, "windows-1252");
  for (const harness_page& page : pages) EXPECT_EQ(report.results[page.file], "ok") << page.file;
}

// The harness itself sees what the test above relies on it to see.
TEST_F(browser_test, HarnessReportsWhatItLooksFor) {
  struct {
    const char* file;
    const char* page;
    std::vector<std::string> words;
    const char* expected;
  } cases[] = {
      {"plain.html", "<title>t</title><p>hello world <a href=\"0001.html\">n</a>", {"hello"}, "ok"},
      {"script.html",
       "<p>x<script>document.title='PWNED'</script>",
       {},
       "marker in the title | element script"},
      {"handler.html",
       "<img src=\"data:,x\" onerror=\"document.title='PWNED'\">",
       {},
       "marker in the title | url src=data:,x on img | attribute onerror on img"},
      {"link.html", "<a href=\" jav&#9;ascript:x()\">a</a>", {}, "url href= jav\tascript:x() on a"},
      {"hidden.html", "<p>shown</p><!-- canary -->", {"shown", "canary"}, "missing canary"},
      {"field.html",
       "<nav><form action=\"search.html\" method=\"get\"><input name=\"q\" type=\"search\">"
       "<input type=\"submit\"></form></nav>",
       {},
       "ok"},
      {"mailform.html",
       "<main><form action=\"search.html\" method=\"get\"><input name=\"q\" type=\"search\">"
       "</form></main><nav><form action=\"x.html\"><input name=\"q\" type=\"search\"></form>"
       "<form action=\"search.html\"><input name=\"q\" type=\"text\"></form></nav>",
       {},
       "element form | element input | element form | element input | element input"},
      {"refresh.html",
       "<meta http-equiv=\"refresh\" content=\"0;url=plain.html\">",
       {},
       "navigated to file://"},
  };
  std::vector<harness_page> pages;
  for (const auto& c : cases) {
    write_file(work_.file(c.file), c.page);
    pages.push_back({c.file, c.words});
  }
  harness_report report = load(work_.path(), pages);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_TRUE(report.results[c.file].starts_with(c.expected)) << report.results[c.file];
  }
}
