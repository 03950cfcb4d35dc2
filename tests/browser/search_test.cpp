// The search page in a real browser, from file://: queries typed into the
// address find exactly the messages that hold their words, newest first,
// and every text reaches the page as text. The same for an archive built
// one delivered message at a time, and for one whose long posting lists
// are cut into pages of a few postings.
//
// Needs Debian's chromium (see chromium_test.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "browser/chromium.h"
#include "browser/chromium_test.h"
#include "browser/search_frames.h"
#include "e2e/archive_tree.h"
#include "mailbox/reader.h"
#include "search/search_index.h"
#include "support/fixed_run_state.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "update/archive_reader.h"

namespace {

constexpr int page_time_ms = 5000;
constexpr int browser_timeout_seconds = 120;

// Dates run against page order: message 3 is the oldest.
const std::vector<std::string> messages = {
    "From alice@example.org Mon Jun 15 08:00:00 1998\n"
    "From: Alice Archer <alice@example.org>\n"
    "Subject: Kiln release plans\n\n"
    "The release is near.\n"
    "> a quoted zebra line\n"
    "We ship kilns soon.\n\n",
    "From bob@example.com Tue Jun 16 08:00:00 1998\n"
    "From: Bob Baker <bob@example.com>\n"
    "Subject: Zephyr only here\n\n"
    "Nothing special. \xc3\x96l and \xc2\xb5m.\n\n",
    "From carol@uniqueaddr.example.net Wed Jun 17 08:00:00 1998\n"
    "From: Carol Chen <carol@uniqueaddr.example.net>\n"
    "Subject: Re: Kiln release plans\n\n"
    "Release notes attached.\n\n",
    "From dave@example.org Sun Jun 14 08:00:00 1998\n"
    "From: Dave <dave@example.org>\n"
    "Subject: <b>bold</b> & \xc3\x89" "COLE Stra\xc3\x9f" "e \xce\xa3\xce\x9f\xce\xa6\xce\x99\xce\x91 "
    "\xd0\x81\xd0\xbb\xd0\xba\xd0\xb0 don't\n\n"
    "<script>document.title='owned'</script>\n\n",
};

std::map<std::string, std::string> search_environment(const std::string& home) {
  std::map<std::string, std::string> env = quiet_environment(home);
  env["CV_SEARCH"] = "1";
  return env;
}

class search_test : public chromium_test {
 protected:
  // The archive of all messages in one normal run.
  std::string whole_archive() {
    std::string mbox;
    for (const std::string& message : messages) mbox += message;
    write_file(work_.file("mbox"), mbox);
    std::string dir = work_.file("whole");
    run_result run = run_corvane(
        {{"-m", work_.file("mbox"), "-d", dir, "-l", "devel"}, search_environment(home_.path()), "", ""});
    EXPECT_EQ(run.status, 0) << run.err;
    return dir;
  }

  // The archive built by one update run per message.
  std::string delivered_archive() {
    std::string dir = work_.file("pieces");
    for (const std::string& message : messages) {
      run_result run = run_corvane(
          {{"-u", "-i", "-d", dir, "-l", "devel"}, search_environment(home_.path()), message, ""});
      EXPECT_EQ(run.status, 0) << run.err;
    }
    return dir;
  }

  // What the search page shows for each query in the archive `dir`, after
  // "More results" was pressed in the frames numbered in `press_more`.
  std::vector<frame_outcome> search(const std::string& dir, const std::vector<std::string>& queries,
                                    const std::vector<int>& press_more = {}) {
    std::string page = work_.file("harness.html");
    write_file(page, search_harness(dir.substr(work_.path().size() + 1), queries, press_more));
    dom_dump dump =
        dump_dom(chromium_, page, work_.file(".profile"), page_time_ms, browser_timeout_seconds);
    EXPECT_TRUE(dump.finished);
    std::vector<frame_outcome> outcomes = read_search_outcomes(dump.dom);
    EXPECT_EQ(outcomes.size(), queries.size()) << dump.dom.substr(0, 4000);
    return outcomes;
  }

  void check_queries(const std::string& dir) {
    struct {
      const char* label;
      const char* query;  // as it stands in the address
      const char* outcome;
    } cases[] = {
        {"one word, newest first", "release",
         "2 messages match \"release\". | 0002.html 0000.html"},
        {"two words", "kiln+RELEASE", "2 messages match \"kiln RELEASE\". | 0002.html 0000.html"},
        {"two words, one missing", "kiln+zephyr", "No messages match \"kiln zephyr\". |"},
        {"last word as a prefix", "kiln+rel", "2 messages match \"kiln rel\". | 0002.html 0000.html"},
        {"a prefix only as the last word", "rel+kiln", "No messages match \"rel kiln\". |"},
        {"word only in a subject", "zephyr", "1 message matches \"zephyr\". | 0001.html"},
        {"word only in an address", "uniqueaddr", "1 message matches \"uniqueaddr\". | 0002.html"},
        {"word only in a quoted line", "zebra", "No messages match \"zebra\". |"},
        {"markup in the query", "%3Cb%3Ebold%3C%2Fb%3E",
         "1 message matches \"&lt;b&gt;bold&lt;/b&gt;\". | 0003.html"},
        {"no results", "nosuchword", "No messages match \"nosuchword\". |"},
        {"folding as the index folds",
         "%C3%A9cole+STRA%C3%9FE+%CF%83%CE%BF%CF%86%CE%B9%CE%B1+%D0%81%D0%9B%D0%9A%D0%90+DON%E2%80%99T",
         "1 message matches \"\xc3\xa9" "cole STRA\xc3\x9f" "E \xcf\x83\xce\xbf\xcf\x86\xce\xb9\xce\xb1 "
         "\xd0\x81\xd0\x9b\xd0\x9a\xd0\x90 DON\xe2\x80\x99T\". | 0003.html"},
        {"a word longer than the index holds", "kiln+kilnkilnkilnkilnkilnkilnkilnkilnkilnkilnk",
         "No messages match \"kiln kilnkilnkilnkilnkilnkilnkilnkilnkilnkilnk\". |"},
        {"a letter that ends its range", "%C3%B6l", "1 message matches \"\xc3\xb6l\". | 0001.html"},
    };
    std::vector<std::string> queries;
    for (const auto& c : cases) queries.push_back(c.query);
    std::vector<frame_outcome> outcomes = search(dir, queries);
    ASSERT_EQ(outcomes.size(), std::size(cases));
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      SCOPED_TRACE(cases[i].label);
      EXPECT_EQ(outcomes[i].outcome, cases[i].outcome);
    }
    // Result rows are text: the subject's markup shows as it stands.
    EXPECT_NE(outcomes[8].rows.find("<b>&lt;b&gt;bold&lt;/b&gt; &amp; "), std::string::npos)
        << outcomes[8].rows;
  }

  scoped_temp_dir home_;
  scoped_temp_dir work_;
};

}  // namespace

TEST_F(search_test, QueriesFromTheAddressFindExactlyTheMessagesHoldingTheirWords) {
  std::string dir = whole_archive();
  check_queries(dir);
}

TEST_F(search_test, AnArchiveBuiltMessageByMessageHasTheSameIndex) {
  std::string whole = whole_archive();
  std::string pieces = delivered_archive();
  EXPECT_EQ(compare_trees(whole + "/search", pieces + "/search", {}), "");
  EXPECT_EQ(read_file(pieces + "/search.html"), read_file(whole + "/search.html"));
  check_queries(pieces);
}

namespace {

// Messages 0 to 229 an hour apart, the newest last: every one holds
// "common", the even ones "even", the three oldest "rare".
std::string long_mailbox() {
  std::string mbox;
  for (int n = 0; n < 230; ++n) {
    char from[80];
    std::snprintf(from, sizeof from, "From a@example.org Mon Jun %2d %02d:00:00 1998\n", 1 + n / 24,
                  n % 24);
    mbox += from;
    mbox += "From: a@example.org\nSubject: m" + std::to_string(n) + "\n\ncommon";
    if (n % 2 == 0) mbox += " even";
    if (n < 3) mbox += " rare";
    mbox += "\n\n";
  }
  return mbox;
}

// " 0229.html 0228.html ..." for the messages from `newest` down to
// `oldest` by `step`.
std::string links(int newest, int oldest, int step) {
  std::string out;
  for (int n = newest; n >= oldest; n -= step) {
    char name[16];
    std::snprintf(name, sizeof name, " %04d.html", n);
    out += name;
  }
  return out;
}

}  // namespace

// Pages of seven postings on average: "common" and "even" are cut into
// pages. Results and "More results" run across pages, and an intersection
// finds matches that lie only on the oldest page.
TEST_F(search_test, ResultsRunAcrossThePagesOfLongPostingLists) {
  write_file(work_.file("mbox"), long_mailbox());
  std::string dir = work_.file("long");
  run_result run = run_corvane(
      {{"-m", work_.file("mbox"), "-d", dir, "-l", "devel"}, search_environment(home_.path()), "", ""});
  ASSERT_EQ(run.status, 0) << run.err;
  reset_run_state_at_fixed_time();
  read_mailbox(work_.file("mbox"), false, false);
  write_search_index(dir, 7);
  ASSERT_TRUE(file_exists(dir + "/search/" + page_part("common", 0) + ".js"));

  struct {
    const char* label;
    const char* query;
    bool press_more;
    std::string outcome;
  } cases[] = {
      {"the first hundred", "common", false,
       "More than 100 messages match \"common\". |" + links(229, 130, 1)},
      {"all of them after pressing for more", "even", true,
       "115 messages match \"even\". |" + links(228, 0, 2)},
      {"two long lists", "even+common", false,
       "More than 100 messages match \"even common\". |" + links(228, 30, 2)},
      {"matches only on the oldest pages", "common+rare", false,
       "3 messages match \"common rare\". |" + links(2, 0, 1)},
      {"a prefix of long lists", "commo", false,
       "More than 100 messages match \"commo\". |" + links(229, 130, 1)},
  };
  std::vector<std::string> queries;
  std::vector<int> press;
  for (const auto& c : cases) {
    if (c.press_more) press.push_back(static_cast<int>(queries.size()));
    queries.push_back(c.query);
  }
  std::vector<frame_outcome> outcomes = search(dir, queries, press);
  ASSERT_EQ(outcomes.size(), std::size(cases));
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    EXPECT_EQ(outcomes[i].outcome, cases[i].outcome);
  }
}
