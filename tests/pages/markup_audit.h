// Reading a written page the way a browser does and listing what in it
// could run script, load something or restyle the page.
#ifndef CORVANE_TESTS_PAGES_MARKUP_AUDIT_H
#define CORVANE_TESTS_PAGES_MARKUP_AUDIT_H

#include <string>
#include <string_view>
#include <vector>

struct markup_audit {
  std::vector<std::string> findings;  // one line per dangerous element or attribute
  std::vector<std::string> comments;  // the text of every comment, in order
};

// Parses `page` as a whole HTML document. Findings: elements that run or
// load things (script, style, iframe, object, embed, applet, frame(set),
// meta, base, link, form, input, button, svg, math, template, noscript),
// event-handler, style (but the row counts "--rows:N;--keys:N" of a themed
// index's list in <main>), srcdoc and form-action attributes, and URL
// attributes with a scheme other than http, https, ftp, mailto or news.
// Relative links such as "0001.html" or "index.html#3" are fine.
markup_audit audit_markup(std::string_view page);

#endif
