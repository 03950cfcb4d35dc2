// The "Messages sorted by" links of article pages in a real browser: each
// lands on its message's row of a long index, whose rows the browser lays
// out only near the screen, on a phone and on a desktop, in an archive cut
// into monthly volumes and in one without volumes
// (tests/browser/index_links.mjs follows the links).
//
// Needs Debian's chromium and Node.js (see chromium_test.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "archive_dir/page_names.h"
#include "browser/busy_month.h"
#include "browser/chromium.h"
#include "browser/chromium_test.h"
#include "browser/result_lines.h"
#include "support/child_process.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

constexpr int month_messages = 700;
constexpr int sample_step = 53;  // every so many messages, the article followed
constexpr int link_timeout_seconds = 600;
constexpr int views_followed = 2;     // the phone and the desktop
constexpr int links_per_article = 4;  // date, thread, subject, author

class index_links_test : public chromium_test {
 protected:
  void SetUp() override {
    chromium_test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const char* path = std::getenv("PATH");
    node_ = find_program("node", path != nullptr ? path : "/usr/bin:/bin");
    if (!node_.empty()) return;
    const char* ci = std::getenv("CI");
    if (ci == nullptr || *ci == '\0') GTEST_SKIP() << "node is missing (tools/install-deps)";
    FAIL() << "node is missing; with CI set the browser tests must run";
  }

  // Converts the busy month into the folder `name` with the theme on and
  // `env` besides; gives the folder.
  std::string convert(const std::string& name, const std::map<std::string, std::string>& env) {
    std::string mbox = work_.file("month.mbox");
    write_file(mbox, busy_month_mailbox(month_messages));
    std::string dir = work_.file(name);
    run_request request{
        {"-c", "NONE", "-m", mbox, "-d", dir, "-l", name}, quiet_environment(work_.path()), "", ""};
    request.env["CV_THEME"] = "1";
    request.env.insert(env.begin(), env.end());
    run_result result = run_corvane(request);
    EXPECT_EQ(result.status, 0) << name << ": " << result.err;
    return dir;
  }

  // Follows the index links of every sample_step-th article of `dir` and
  // of its last; every one must land on its row.
  void expect_links_land(const std::string& dir) {
    process_request request;
    std::string browser_dir = work_.file(".browser");
    request.argv = {node_, std::string(CORVANE_SOURCE_DIR) + "/tests/browser/index_links.mjs",
                    chromium_, browser_profile(browser_dir)};
    std::size_t articles = 0;
    for (int n = 0; n < month_messages; n += sample_step, ++articles)
      request.argv.push_back(dir + "/" + page_name(n));
    request.argv.push_back(dir + "/" + page_name(month_messages - 1));
    ++articles;
    request.env = browser_environment(browser_dir);
    request.timeout = std::chrono::seconds(link_timeout_seconds);
    run_result result = run_process(request);
    ASSERT_FALSE(result.timed_out);
    expect_every_result_ok(result, articles * views_followed * links_per_article);
  }

  std::string node_;
  scoped_temp_dir work_;
};

}  // namespace

TEST_F(index_links_test, SortedByLinksLandOnTheirRowsInVolumes) {
  expect_links_land(
      convert("volumes", {{"CV_MIME", "1"}, {"CV_SEARCH", "1"}, {"CV_VOLUME", "month"}}));
}

TEST_F(index_links_test, SortedByLinksLandOnTheirRowsWithoutVolumes) {
  expect_links_land(convert("whole", {}));
}
