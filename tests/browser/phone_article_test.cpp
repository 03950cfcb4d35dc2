// Themed article pages on a phone's screen (390 x 844 CSS px): the first
// screen shows the message, its subject, sender and date and the first
// line of its body, and every navigation link of the page can still be
// reached; on a desktop's screen the navigation stays above the message.
// Each page is loaded in frames of those sizes in one headless Chromium
// run, and a script of the harness page measures them.
//
// Needs Debian's chromium; without it the test is skipped, except where
// the environment variable CI is set: there it fails.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "browser/chromium_test.h"
#include "browser/frame_harness.h"
#include "e2e/archive_tree.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

constexpr int page_time_ms = 5000;
constexpr int browser_timeout_seconds = 300;

std::string source_file(const std::string& relative) {
  return std::string(CORVANE_SOURCE_DIR) + "/" + relative;
}

// For each frame pair (phone, desktop) of one page, the problems found.
const char* const layout_script = R"js(
"use strict";
// The first text of the message's own words: after the comment that opens
// the body, past the block of header lines.
function first_body_text(doc) {
  const walker = doc.createTreeWalker(doc.querySelector("main"),
                                      NodeFilter.SHOW_TEXT | NodeFilter.SHOW_COMMENT);
  let in_body = false;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.nodeType === Node.COMMENT_NODE) {
      if (node.data === ' body="start" ') in_body = true;
      continue;
    }
    if (in_body && node.data.trim() && !node.parentElement.closest("pre.headers")) return node;
  }
  return null;
}

function within_first_screen(rect, height) {
  return rect.height > 0 && rect.top >= 0 && rect.bottom <= height;
}

function phone_problems(frame) {
  const doc = frame.contentDocument;
  const height = frame.contentWindow.innerHeight;
  const problems = [];
  for (const selector of ["header h1", "header .from b, header .from a", "header .from i"]) {
    const element = doc.querySelector(selector);
    if (!element || !within_first_screen(element.getBoundingClientRect(), height))
      problems.push("below the first screen: " + selector);
  }
  const text = first_body_text(doc);
  if (!text) {
    problems.push("no body text");
  } else {
    const range = doc.createRange();
    range.setStart(text, text.data.search(/\S/));
    range.setEnd(text, text.data.search(/\S/) + 1);
    if (!within_first_screen(range.getBoundingClientRect(), height))
      problems.push("first body line below the first screen: " + text.data.trim().slice(0, 40));
  }
  // Every link of the navigation is shown somewhere on the page.
  const shown = new Set();
  const all = new Set();
  for (const link of doc.querySelectorAll("nav a[href]")) {
    all.add(link.getAttribute("href"));
    const rect = link.getBoundingClientRect();
    if (link.checkVisibility() && rect.width > 0 && rect.height > 0)
      shown.add(link.getAttribute("href"));
  }
  for (const href of all) if (!shown.has(href)) problems.push("unreachable link " + href);
  if (doc.documentElement.scrollWidth > frame.contentWindow.innerWidth)
    problems.push("scrolls sideways");
  return problems;
}

function desktop_problems(frame) {
  const doc = frame.contentDocument;
  const nav = doc.querySelector("header + nav");
  const main = doc.querySelector("main");
  if (!nav || !main) return ["no navigation or message"];
  if (nav.getBoundingClientRect().bottom > main.getBoundingClientRect().top)
    return ["navigation not above the message"];
  return [];
}

function report() {
  const frames = document.getElementsByTagName("iframe");
  const lines = [];
  for (let i = 0; i < pages.length; ++i) {
    let problems;
    try {
      problems = phone_problems(frames[2 * i]).map((p) => "phone: " + p)
                   .concat(desktop_problems(frames[2 * i + 1]).map((p) => "desktop: " + p));
    } catch (error) {
      problems = ["failed: " + error];
    }
    lines.push("RESULT " + pages[i] + " " + (problems.length ? problems.join(" | ") : "ok"));
  }
  lines.push("DONE " + pages.length);
  document.getElementById("results").textContent = lines.join("\n");
}

window.addEventListener("load", () => setTimeout(report, 1000));
)js";

// The harness page for `pages` (paths relative to it): each in a frame of
// a phone's screen and in one of a desktop's.
std::string layout_harness(const std::vector<std::string>& pages) {
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>harness</title></head>\n"
      "<body>\n<pre id=\"results\">not run</pre>\n<script>\nconst pages = [\n";
  for (const std::string& page : pages) html += "  \"" + page + "\",\n";
  html += "];\n";
  html += layout_script;
  html += "</script>\n";
  for (const std::string& page : pages) {
    html += "<iframe src=\"" + page + "\" width=\"390\" height=\"844\"></iframe>\n";
    html += "<iframe src=\"" + page + "\" width=\"1280\" height=\"800\"></iframe>\n";
  }
  html += "</body></html>\n";
  return html;
}

class phone_article_test : public chromium_test {
 protected:
  scoped_temp_dir work_;
};

}  // namespace

// The sample archive as plain mail, and as modern mail with every line the
// navigation can hold (links to the message as sent, a reply link) and
// volumes: every article page of both.
TEST_F(phone_article_test, FirstScreenShowsTheMessageAndNavigationStaysReachable) {
  const std::map<std::string, std::map<std::string, std::string>> archives = {
      {"plain", {}},
      {"modern",
       {{"CV_MIME", "1"}, {"CV_RAW", "1"}, {"CV_REPLYTO", "list@example.org"}, {"CV_VOLUME", "year"}}},
  };
  std::vector<std::string> pages;
  for (const auto& [name, env] : archives) {
    run_request request{{"-c", "NONE", "-m", source_file("examples/sample.mbox"), "-d",
                         work_.file(name), "-l", "sample"},
                        quiet_environment(work_.path()), "", ""};
    request.env["CV_THEME"] = "1";
    request.env.insert(env.begin(), env.end());
    run_result result = run_corvane(request);
    ASSERT_EQ(result.status, 0) << name << ": " << result.err;
    for (const std::string& file : file_names(work_.file(name)))
      if (is_article_page(file)) pages.push_back(name + "/" + file);
  }
  ASSERT_GT(pages.size(), 20u);
  std::string harness = work_.file("harness.html");
  write_file(harness, layout_harness(pages));
  dom_dump dump = dump_dom(chromium_, harness, work_.file(".profile"), page_time_ms,
                           browser_timeout_seconds);
  ASSERT_TRUE(dump.finished) << "the browser did not finish in time";
  harness_report report = read_harness_report(dump.dom);
  ASSERT_TRUE(report.done) << dump.dom.substr(0, 4000);
  for (const std::string& page : pages) EXPECT_EQ(report.results[page], "ok") << page;
}
