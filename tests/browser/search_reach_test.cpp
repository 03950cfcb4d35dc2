// Reaching the search page in a real browser: from every page of an
// archive with search on and monthly volumes, plain and themed, the link
// "[ search ]" or the search field of the page leads to the archive's one
// search page, and words typed into a themed article page's field land on
// their results.
//
// Needs Debian's chromium (see chromium_test.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "browser/chromium.h"
#include "browser/chromium_test.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "update/archive_reader.h"

namespace {

constexpr int page_time_ms = 5000;
constexpr int browser_timeout_seconds = 300;

// The pages of `dir` and its folders as paths relative to `root`, sorted.
std::vector<std::string> html_pages(const std::string& root, const std::string& dir) {
  std::vector<std::string> pages;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".html")
      pages.push_back(std::filesystem::relative(entry.path(), root).string());
  std::sort(pages.begin(), pages.end());
  return pages;
}

// Writes into <pre id="out"> one line per frame: "<page>\t<ways>", where
// the ways, each once, are "link=<URL>" for a link whose text is
// "[ search ]" and "field=<URL>" for a form holding a field named q, the
// URL as the browser resolves it; then "DONE".
const char* const reach_script = R"js(
window.addEventListener("load", function () {
  var lines = [];
  for (var frame of document.getElementsByTagName("iframe")) {
    var d = frame.contentDocument, ways = new Set();
    for (var a of d.querySelectorAll("a")) if (a.textContent === "[ search ]") ways.add("link=" + a.href);
    for (var f of d.querySelectorAll("form"))
      if (f.querySelector("input[name=q]")) ways.add("field=" + f.action);
    lines.push(frame.getAttribute("src") + "\t" + Array.from(ways).join(" "));
  }
  lines.push("DONE");
  document.getElementById("out").textContent = lines.join("\n");
});
)js";

// Opens `page` in a frame, types "starlog release" into its field and
// submits the form as a reader's Enter does; once the frame has loaded
// what that led to and a second of page time has passed, writes into
// <pre id="out"> where the frame is, a tab, its status line, and the
// status line of a second frame opened on the same query by the address.
std::string typing_harness(const std::string& page) {
  return "<!DOCTYPE html>\n<title>harness</title>\n<pre id=\"out\"></pre>\n"
         "<iframe id=\"typed\" src=\"" + page + "\"></iframe>\n"
         "<iframe id=\"direct\" src=\"themed/search.html?q=starlog+release\"></iframe>\n" +
         R"js(<script>
var loads = 0, typed = document.getElementById("typed");
typed.addEventListener("load", function () {
  if (++loads === 1) {
    var d = typed.contentDocument;
    d.querySelector("input[name=q]").value = "starlog release";
    d.querySelector("form").requestSubmit();
    return;
  }
  setTimeout(function () {
    var status = function (frame) {
      var s = frame.contentDocument.getElementById("status");
      return s ? s.textContent : "no status";
    };
    document.getElementById("out").textContent = typed.contentWindow.location.href + "\t" +
        status(typed) + "\t" + status(document.getElementById("direct"));
  }, 1000);
});
</script>
)js";
}

// The text of <pre id="out"> in a dumped DOM, unescaped.
std::string out_text(const std::string& dom) {
  std::size_t start = dom.find("<pre id=\"out\">");
  std::size_t end = dom.find("</pre>", start);
  if (start == std::string::npos || end == std::string::npos) return "";
  start += 14;
  return unescape_html(dom.substr(start, end - start));
}

class search_reach_test : public chromium_test {
 protected:
  // Converts the sample into folder `name` with search on, monthly
  // volumes and the theme setting `theme`.
  std::string convert(const std::string& name, const std::string& theme) {
    std::string dir = work_.file(name);
    run_request request{{"-m", std::string(CORVANE_SOURCE_DIR) + "/examples/sample.mbox", "-d",
                         dir, "-l", name},
                        quiet_environment(work_.path()), "", ""};
    request.env["CV_SEARCH"] = "1";
    request.env["CV_VOLUME"] = "month";
    request.env["CV_THEME"] = theme;
    run_result result = run_corvane(request);
    EXPECT_EQ(result.status, 0) << result.err;
    return dir;
  }

  std::string dump(const std::string& harness) {
    std::string page = work_.file("harness.html");
    write_file(page, harness);
    dom_dump dumped =
        dump_dom(chromium_, page, work_.file(".profile"), page_time_ms, browser_timeout_seconds);
    EXPECT_TRUE(dumped.finished);
    return out_text(dumped.dom);
  }

  scoped_temp_dir work_;
};

bool is_article_page(const std::string& page) {
  std::string name = std::filesystem::path(page).filename().string();
  return name.size() == 9 && name.find_first_not_of("0123456789") == 4;
}

}  // namespace

TEST_F(search_reach_test, EveryPageReachesTheSearchPage) {
  std::vector<std::string> pages;
  for (const char* theme : {"0", "1"}) {
    std::string name = theme[0] == '1' ? "themed" : "plain";
    for (const std::string& page : html_pages(work_.path(), convert(name, theme)))
      pages.push_back(page);
  }
  ASSERT_TRUE(std::any_of(pages.begin(), pages.end(),
                          [](const std::string& p) { return p.starts_with("plain/1998-"); }));
  std::string harness = "<!DOCTYPE html>\n<title>harness</title>\n<pre id=\"out\"></pre>\n";
  for (const std::string& page : pages) harness += "<iframe src=\"" + page + "\"></iframe>\n";
  harness += std::string("<script>") + reach_script + "</script>\n";
  std::istringstream lines(dump(harness));
  std::map<std::string, std::string> ways;
  std::string line;
  while (std::getline(lines, line) && line != "DONE") {
    std::size_t tab = line.find('\t');
    if (tab != std::string::npos) ways[line.substr(0, tab)] = line.substr(tab + 1);
  }
  ASSERT_EQ(ways.size(), pages.size());
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    std::string archive = page.substr(0, page.find('/'));
    std::string target = "file://" + work_.file(archive + "/search.html");
    std::string way = "link=";
    // A themed article page has the field; its search page has the form
    // of its own either way.
    if (page.ends_with("/search.html") || (archive == "themed" && is_article_page(page)))
      way = "field=";
    EXPECT_EQ(ways[page], way + target);
  }
}

TEST_F(search_reach_test, WordsTypedIntoAnArticlePageLandOnTheirResults) {
  convert("themed", "1");
  std::string out = dump(typing_harness("themed/0001.html"));
  std::string target = "file://" + work_.file("themed/search.html?q=starlog+release");
  ASSERT_TRUE(out.starts_with(target + "\t")) << out;
  std::string statuses = out.substr(target.size() + 1);
  std::size_t tab = statuses.find('\t');
  ASSERT_NE(tab, std::string::npos) << out;
  EXPECT_TRUE(statuses.substr(0, tab).ends_with("match \"starlog release\".")) << out;
  EXPECT_EQ(statuses.substr(0, tab), statuses.substr(tab + 1));
}
