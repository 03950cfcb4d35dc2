// Checking that an archive's pages link only to what the archive holds.
#ifndef CORVANE_TESTS_E2E_LINK_CHECK_H
#define CORVANE_TESTS_E2E_LINK_CHECK_H

#include <string>
#include <vector>

// The values of every href attribute in `page` (` href="..."` in any tag),
// in order.
std::vector<std::string> hrefs_of(const std::string& page);

// The anchor names of every `<a name="...">` in `page`, in order.
std::vector<std::string> anchors_of(const std::string& page);

// Checks every href of every ".html" file directly inside `dir`. An href
// that begins with a URL scheme ("http:", "mailto:", "news:" ...) is not
// checked. An empty href is broken. Any other href is a path relative to
// `dir`, optionally followed by "#fragment": the path must name an existing
// file or directory (an empty path before "#" names the page itself), and a
// fragment must name an anchor of the page the path names. Returns one line
// per broken link,
// "<page>: <href> (<why>)", in page name order; empty when every link holds.
std::vector<std::string> broken_links(const std::string& dir);

#endif
