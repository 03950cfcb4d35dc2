// Themed archives in a real browser, as a phone (360x740, touch) and a
// desktop (1280x800) show them, each in light and in dark: no page scrolls
// sideways, no text is under 16 CSS px, every page is in standards mode,
// and the accessibility engine axe-core finds no violation
// (tests/browser/page_audit.mjs drives the browser).
//
// Needs Debian's chromium, Node.js and axe-core in tools/npm (all installed
// by tools/install-deps). Without them the tests are skipped, except where
// the environment variable CI is set: there they fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "browser/busy_month.h"
#include "browser/chromium_test.h"
#include "browser/result_lines.h"
#include "e2e/archive_tree.h"
#include "hostile/hostile_fixtures.h"
#include "support/child_process.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

constexpr int audit_timeout_seconds = 1200;
constexpr int busy_month_messages = 700;  // a long index: eleven groups of rows

std::string source_file(const std::string& relative) {
  return std::string(CORVANE_SOURCE_DIR) + "/" + relative;
}

// Every page of `dir` and of its folders, sorted.
std::vector<std::string> html_pages(const std::string& dir) {
  std::vector<std::string> pages;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".html")
      pages.push_back(entry.path().string());
  std::sort(pages.begin(), pages.end());
  return pages;
}

class themed_pages_test : public chromium_test {
 protected:
  void SetUp() override {
    chromium_test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const char* path = std::getenv("PATH");
    node_ = find_program("node", path != nullptr ? path : "/usr/bin:/bin");
    axe_ = source_file("tools/npm/node_modules/axe-core/axe.min.js");
    if (!node_.empty() && !read_file(axe_).empty()) return;
    const char* ci = std::getenv("CI");
    if (ci == nullptr || *ci == '\0') GTEST_SKIP() << "node or axe-core is missing (tools/install-deps)";
    FAIL() << "node or axe-core is missing; with CI set the browser tests must run";
  }

  // Converts `mbox` into the folder `name` of the work folder with the
  // theme on and `env` besides; gives the folder.
  std::string convert(const std::string& name, const std::string& mbox,
                      const std::map<std::string, std::string>& env) {
    std::string dir = work_.file(name);
    run_request request{{"-c", "NONE", "-m", mbox, "-d", dir, "-l", name},
                        quiet_environment(work_.path()), "", ""};
    request.env["CV_THEME"] = "1";
    request.env.insert(env.begin(), env.end());
    run_result result = run_corvane(request);
    EXPECT_EQ(result.status, 0) << name << ": " << result.err;
    return dir;
  }

  // Audits `pages` in the four views; every page of every view must be
  // "ok".
  void expect_clean(const std::vector<std::string>& pages) {
    ASSERT_FALSE(pages.empty());
    process_request request;
    std::string browser_dir = work_.file(".browser");
    request.argv = {node_, source_file("tests/browser/page_audit.mjs"), chromium_, axe_,
                    browser_profile(browser_dir)};
    request.argv.insert(request.argv.end(), pages.begin(), pages.end());
    request.env = browser_environment(browser_dir);
    request.timeout = std::chrono::seconds(audit_timeout_seconds);
    run_result result = run_process(request);
    ASSERT_FALSE(result.timed_out);
    expect_every_result_ok(result, 4 * pages.size());
  }

  std::string node_;
  std::string axe_;
  scoped_temp_dir work_;
};

}  // namespace

// The sample in the three forms a reader meets: plain mail with search and
// feed, modern mail, and modern mail cut into yearly volumes (the volume
// list and a volume's indexes).
TEST_F(themed_pages_test, SampleAndModernMailPassTheAudit) {
  std::string sample = source_file("examples/sample.mbox");
  std::vector<std::string> pages =
      html_pages(convert("sample", sample, {{"CV_SEARCH", "1"}, {"CV_FEED", "1"}}));
  for (const std::string& page :
       html_pages(convert("mime", source_file("tests/e2e/mime/input.mbox"), {{"CV_MIME", "1"}})))
    pages.push_back(page);
  std::string volumes =
      convert("volumes", sample, {{"CV_MIME", "1"}, {"CV_VOLUME", "year"}, {"CV_SEARCH", "1"}});
  for (const char* page : {"index.html", "search.html", "0000.html", "1997/index.html",
                           "1997/thread.html", "1998/subject.html", "1998/author.html"})
    pages.push_back(volumes + "/" + page);
  expect_clean(pages);
}

// Thread pages: the sample's threads, plain and modern mail, with folded
// quotes and replies indented, with their article pages and the thread
// index that link them; and a long thread of 50 messages, nested deep.
TEST_F(themed_pages_test, ThreadPagesPassTheAudit) {
  std::string sample = source_file("examples/sample.mbox");
  std::vector<std::string> pages;
  for (const char* mime : {"0", "1"}) {
    std::string dir = convert(std::string("threads") + mime, sample,
                              {{"CV_MIME", mime}, {"CV_THREADPAGES", "1"}, {"CV_FEED", "1"}, {"CV_VOLUME", "month"}});
    for (const std::string& page : html_pages(dir + "/t")) pages.push_back(page);
    for (const char* page : {"0001.html", "1997-11/thread.html"}) pages.push_back(dir + "/" + page);
  }
  std::string chain;
  for (int n = 0; n < 50; ++n) {
    char message[512];
    std::snprintf(message, sizeof message,
                  "From ann@example.org Mon Mar  2 10:%02d:00 2026\nFrom: Ann <ann@example.org>\n"
                  "Message-Id: <c%d@x>\nIn-Reply-To: <c%d@x>\nSubject: Re: Chain\n\n> Quoted %d.\nReply %d.\n\n",
                  n, n, n - 1, n - 1, n);
    chain += message;
  }
  write_file(work_.file("chain.mbox"), chain);
  pages.push_back(convert("chain", work_.file("chain.mbox"), {{"CV_MIME", "1"}, {"CV_THREADPAGES", "1"}}) +
                  "/t/0000.html");
  expect_clean(pages);
}

// What an attacker's mail turns into: every page and index of every
// hostile fixture.
TEST_F(themed_pages_test, HostileArchivesPassTheAudit) {
  std::vector<std::string> pages;
  for (const hostile_fixture& fixture : hostile_fixtures()) {
    std::string dir = work_.file(fixture.name);
    run_result result = convert_mailbox(fixture_mailbox(fixture), dir, body_renderings().front(),
                                        work_.path(), fixture.mime, 1);
    ASSERT_EQ(result.status, 0) << fixture.name << ": " << result.err;
    for (const std::string& page : html_pages(dir)) pages.push_back(page);
  }
  expect_clean(pages);
}

// A busy month in a monthly volume: its four long indexes, cut into groups
// of rows, and an article of the month.
TEST_F(themed_pages_test, LongIndexesOfABusyMonthPassTheAudit) {
  std::string mbox = work_.file("month.mbox");
  write_file(mbox, busy_month_mailbox(busy_month_messages));
  std::string dir =
      convert("month", mbox, {{"CV_MIME", "1"}, {"CV_VOLUME", "month"}, {"CV_SEARCH", "1"}});
  std::vector<std::string> pages;
  for (const char* page : {"2005-06/index.html", "2005-06/thread.html", "2005-06/subject.html",
                           "2005-06/author.html", "0350.html"})
    pages.push_back(dir + "/" + page);
  expect_clean(pages);
}
