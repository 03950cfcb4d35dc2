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
#include "support/http_server.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "update/archive_reader.h"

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

// After three seconds of page time writes into <pre id="out">, per frame,
// a line: the frame's title, a tab, whether it holds an <img> element, a
// tab and the markup of its result list; then "DONE".
std::string harness(const std::vector<std::string>& frames) {
  std::string page = "<!DOCTYPE html>\n<title>harness</title>\n<pre id=\"out\"></pre>\n";
  for (const std::string& frame : frames)
    page += "<iframe src=\"" + frame + "\" width=\"800\" height=\"600\"></iframe>\n";
  page += R"(<script>
setTimeout(function () {
  var lines = [];
  for (var frame of document.getElementsByTagName("iframe")) {
    var d = frame.contentDocument;
    lines.push(d.title + "\t" + (d.querySelector("img") !== null) + "\t" +
               d.getElementById("results").innerHTML);
  }
  lines.push("DONE");
  document.getElementById("out").textContent = lines.join("\n");
}, 3000);
</script>
)";
  return page;
}

std::vector<std::string> out_lines(const std::string& dom) {
  std::size_t start = dom.find("<pre id=\"out\">");
  std::size_t end = dom.find("</pre>", start);
  std::vector<std::string> lines;
  if (start == std::string::npos || end == std::string::npos) return lines;
  start += 14;
  std::string text = unescape_html(dom.substr(start, end - start));
  for (std::size_t at = 0; at < text.size();) {
    std::size_t line_end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, line_end - at));
    at = line_end + 1;
  }
  return lines;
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

  // The lines the harness of `frames` writes, loaded from `base` (the
  // server's URL or the work folder's path).
  std::vector<std::string> load(const std::string& base, const std::vector<std::string>& frames) {
    write_file(work_.file("harness.html"), harness(frames));
    dom_dump dump = dump_dom(chromium_, base + "harness.html", work_.file(".profile"),
                             page_time_ms, browser_timeout_seconds);
    EXPECT_TRUE(dump.finished);
    std::vector<std::string> lines = out_lines(dump.dom);
    EXPECT_EQ(lines.size(), frames.size() + 1) << dump.dom.substr(0, 4000);
    return lines;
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
  std::vector<std::string> lines =
      load(server.url(), {"plain/search.html?q=kiln", "themed/search.html?q=kiln",
                          "plain/search.html?q=first+kil"});
  ASSERT_EQ(lines.size(), 4u);
  std::string long_excerpt =
      "..." + repeated("alpha ", 6) + "<mark>kiln</mark>" + repeated(" omega", 26) + "...";
  // The hostile line shows as text: the frame makes no <img>, and its
  // title stays.
  std::string hostile = "&lt;img src=x onerror=document.title='owned'&gt; <mark>kiln</mark>";
  std::string kiln_rows =
      row(2, "long", "Cy", "(no date)", long_excerpt) +
      row(1, "hostile", "Bob", "(no date)", hostile) +
      row(0, "Kiln notes", "Ann", "(no date)",
          "The <mark>KILN</mark> is hot, <mark>kilns</mark> too.");
  EXPECT_EQ(lines[0], "plain: search\tfalse\t" + kiln_rows);
  EXPECT_EQ(lines[1], "themed: search\tfalse\t" + kiln_rows);
  // The last word also as a prefix; each line that holds a word.
  EXPECT_EQ(lines[2], "plain: search\tfalse\t" +
                          row(0, "Kiln notes", "Ann", "(no date)",
                              "<mark>First</mark> line here. ... The <mark>KILN</mark> is hot, "
                              "<mark>kilns</mark> too."));
  EXPECT_EQ(lines[3], "DONE");
}

TEST_F(search_excerpt_test, ResultsFromFilesShowAsTheyAre) {
  write_file(work_.file("mbox"), mailbox());
  convert("plain", "0");
  std::vector<std::string> lines = load(work_.path() + "/", {"plain/search.html?q=hot"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "plain: search\tfalse\t" + row(0, "Kiln notes", "Ann",
                                                     "(no date)", ""));
}
