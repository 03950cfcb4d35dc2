// One page that loads many archive pages in frames and reports, into its
// own DOM, what a browser made of each: so one browser start checks them
// all.
#ifndef CORVANE_TESTS_BROWSER_FRAME_HARNESS_H
#define CORVANE_TESTS_BROWSER_FRAME_HARNESS_H

#include <map>
#include <string>
#include <vector>

struct harness_page {
  std::string file;                // path relative to the harness page
  std::vector<std::string> words;  // words the page's visible text must show
};

// The harness page, titled "harness". After every frame has loaded and a
// second of page time has passed, it writes into its element
// <pre id="results"> one line per page, in order:
//   "RESULT <file> ok", or "RESULT <file> <problem> | <problem> ..."
// and then "DONE <number of pages>". A problem is one of: the frame's
// document cannot be read or is missing; the frame left its page
// ("navigated to ..."); its title is `marker` ("marker in the title");
// an element that runs, loads or embeds anything, or one outside the HTML
// namespace ("element ..."), but for the archive's own search field (a
// form that asks search.html by GET, straight in a <nav> of the body); an event-handler or style attribute; a URL
// attribute whose protocol, as the browser resolves it, is none of http,
// https, ftp, mailto, news and file ("url ..."); a word missing from the
// visible text ("missing ...").
std::string harness_html(const std::vector<harness_page>& pages, const std::string& marker);

struct harness_report {
  bool done = false;                           // the DONE line was there
  std::string title;                           // the harness's own title
  std::map<std::string, std::string> results;  // file -> "ok" or the problems
};

// Reads the report from the dumped DOM of the harness page.
harness_report read_harness_report(const std::string& dom);

#endif
