// Excerpts of search results in a real browser: served over HTTP, each
// result row gets the first lines of its message's text that hold a query
// word, quoted lines left out, the words marked, every piece as text; from
// file:// the rows stay as they are.
//
// Needs Debian's chromium (see chromium_test.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/chromium.h"
#include "browser/chromium_test.h"
#include "browser/search_frames.h"
#include "support/http_server.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

constexpr int page_time_ms = 5000;
constexpr int browser_timeout_seconds = 120;

std::string repeated(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// Oldest first: a message whose only quoted line holds the word, a hostile
// one whose text would be markup as HTML, and one whose line is too long
// for an excerpt.
std::string mailbox() {
  return "From a@example.org Mon Jun 15 08:00:00 1998\n"
         "From: Ann <a@example.org>\nSubject: Kiln notes\n\n"
         "> a quoted kiln line\nFirst line here.\nThe KILN is hot, kilns too.\n\n"
         "From b@example.org Tue Jun 16 08:00:00 1998\n"
         "From: Bob <b@example.org>\nSubject: hostile\n\n"
         "<img src=x onerror=document.title='owned'> kiln\n\n"
         "From c@example.org Wed Jun 17 08:00:00 1998\n"
         "From: Cy <c@example.org>\nSubject: long\n\n" +
         repeated("alpha ", 60) + "kiln" + repeated(" omega", 40) + "\n\n";
}

// The row of message `n` as the search page shows it, with `excerpt`
// (markup) when it is not empty.
std::string row(int n, const std::string& subject, const std::string& name,
                const std::string& date, const std::string& excerpt) {
  std::string page = "000" + std::to_string(n) + ".html";
  return "<li><a href=\"" + page + "\"><b>" + subject + "</b></a> <i>" + name + "</i> <small>" +
         date + "</small>" + (excerpt.empty() ? "" : "<p class=\"excerpt\">" + excerpt + "</p>") +
         "</li>";
}

class search_excerpt_test : public chromium_test {
 protected:
  void convert(const std::string& name, const std::string& theme) {
    run_request request{{"-m", work_.file("mbox"), "-d", work_.file(name), "-l", name},
                        quiet_environment(work_.path()), "", ""};
    request.env["CV_SEARCH"] = "1";
    request.env["CV_THEME"] = theme;
    run_result result = run_corvane(request);
    ASSERT_EQ(result.status, 0) << result.err;
  }

  // What the search page of the archive `dir` shows for each query, the
  // harness loaded from `base` (the server's URL or the work folder's
  // path).
  std::vector<frame_outcome> load(const std::string& base, const std::string& dir,
                                  const std::vector<std::string>& queries) {
    write_file(work_.file("harness.html"), search_harness(dir, queries));
    dom_dump dump = dump_dom(chromium_, base + "harness.html", work_.file(".profile"),
                             page_time_ms, browser_timeout_seconds);
    EXPECT_TRUE(dump.finished);
    std::vector<frame_outcome> outcomes = read_search_outcomes(dump.dom);
    EXPECT_EQ(outcomes.size(), queries.size()) << dump.dom.substr(0, 4000);
    return outcomes;
  }

  scoped_temp_dir work_;
};

}  // namespace

TEST_F(search_excerpt_test, ResultsServedOverHttpShowTheirTextWithTheWordsMarked) {
  write_file(work_.file("mbox"), mailbox());
  convert("plain", "0");
  convert("themed", "1");
  http_server server(work_.path());
  ASSERT_NE(server.url(), "");
  std::string long_excerpt =
      "..." + repeated("alpha ", 6) + "<mark>kiln</mark>" + repeated(" omega", 26) + "...";
  // The hostile line shows as text: no <img> is made.
  std::string hostile = "&lt;img src=x onerror=document.title='owned'&gt; <mark>kiln</mark>";
  std::string kiln_rows =
      row(2, "long", "Cy", "(no date)", long_excerpt) + row(1, "hostile", "Bob", "(no date)", hostile) +
      row(0, "Kiln notes", "Ann", "(no date)", "The <mark>KILN</mark> is hot, <mark>kilns</mark> too.");
  for (const char* dir : {"plain", "themed"}) {
    SCOPED_TRACE(dir);
    std::vector<frame_outcome> outcomes = load(server.url(), dir, {"kiln", "first+kil"});
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].rows, kiln_rows);
    // The last word also as a prefix; each line that holds a word.
    EXPECT_EQ(outcomes[1].rows, row(0, "Kiln notes", "Ann", "(no date)",
                                    "<mark>First</mark> line here. ... The <mark>KILN</mark> is hot, "
                                    "<mark>kilns</mark> too."));
  }
}

TEST_F(search_excerpt_test, ResultsFromFilesShowAsTheyAre) {
  write_file(work_.file("mbox"), mailbox());
  convert("plain", "0");
  std::vector<frame_outcome> outcomes = load(work_.path() + "/", "plain", {"hot"});
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].rows, row(0, "Kiln notes", "Ann", "(no date)", ""));
}
