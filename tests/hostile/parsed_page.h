// Reading a written page the way a browser does: its links, its anchors and
// its visible text, and a link check over a whole archive built on them.
#ifndef CORVANE_TESTS_HOSTILE_PARSED_PAGE_H
#define CORVANE_TESTS_HOSTILE_PARSED_PAGE_H

#include <string>
#include <string_view>
#include <vector>

struct parsed_page {
  std::vector<std::string> hrefs;    // href of every element, in page order
  std::vector<std::string> anchors;  // name of every <a name> element
  std::string text;                  // every text node outside script and style, in order
};

// Parses `page` as an HTML5 parser does.
parsed_page parse_page(std::string_view page);

// Checks every href of every ".html" file directly inside `dir` as a
// browser would read it. An href with a URL scheme ("http:", "mailto:") is
// not checked; an empty one is broken; any other is a path relative to
// `dir` with an optional "#fragment": the path (empty: the page itself)
// must name an existing file and the fragment an anchor of that page. One line per broken link,
// "<page>: <href>", in page name order; empty when every link holds.
std::vector<std::string> broken_parsed_links(const std::string& dir);

#endif
