// Making an HTML passage of a message safe to place in a page.
//
// A message may carry a passage of its own HTML (from a line beginning
// "<html>" to one beginning "</html>"). Pages are served on the web, so the
// passage is parsed the way a browser parses it and written back holding
// only harmless formatting: nothing in it can run script, load a frame,
// restyle the page or leave markup open behind it.
#ifndef CORVANE_PAGES_HTML_FILTER_H
#define CORVANE_PAGES_HTML_FILTER_H

#include <span>
#include <string>
#include <string_view>

// A part of the message saved as a file of the archive, which the HTML of
// the message may name as "cid:" followed by its content id.
struct inline_file {
  std::string_view content_id;  // without angle brackets
  std::string_view saved_name;  // the file's name in the archive directory
};

// The passage parsed as the content of a page body and written back through
// an allowlist:
//  - formatting elements (a, b, i, p, br, div, span, font, pre, lists,
//    tables, headings, ...) stay; every other element loses its tags but
//    keeps its content, except script, style, iframe, object, embed, applet,
//    frame, frameset, noscript, template, svg, math, textarea, title and
//    meta, which go with all their content;
//  - of the attributes only href, src, title, alt, align, valign, width,
//    height, border, cellpadding, cellspacing, colspan, rowspan, color,
//    bgcolor, face and size stay (never id or name, which could clash with
//    the page's own anchors); href and src only when, after
//    entities are decoded and white space and control characters dropped,
//    they begin with http:, https:, ftp:, mailto: or news: (any case);
//  - comments are dropped;
//  - text is escaped; everything the passage leaves open (elements,
//    attribute quotes, comments, script or other raw text) ends with it,
//    as the passage is parsed on its own and written back whole.
// Newlines of text stay where they were, so the passage keeps its lines as
// far as the markup allows. Bytes from 0x80 up are written back as they
// came, whatever their encoding; characters that only entities spelled out
// are written as numeric references ("&nbsp;" -> "&#160;").
// A passage the parser could not afford (see parser_can_afford, and the
// memory budget of parse_body_fragment) is not parsed: it comes back as
// escaped text in a block of its own, "<pre>\n" ... "</pre>\n".
// With settings.hideaddresses on, the addresses in text and attribute
// values are hidden (hide_addresses) and mailto: links dropped.
// An href or src "cid:<id>" (any case) that names one of `inline_files`
// becomes that file's saved name; one that names none is dropped.
// With settings.theme 1, an image without an alt attribute gets
// alt="(image)" and a link with an href that shows no text or image ends
// in the text "(link)", so that a screen reader can name both.
// Example: "<html>\n<b onclick=\"x()\">hi</b><script>x()</script>\n</html>\n"
//          -> "\n<b>hi</b>\n\n".
std::string filter_html_passage(std::string_view passage,
                                std::span<const inline_file> inline_files = {});

// Whether filter_html_passage drops the element `name` (in lower case)
// with all its content: "style" and "script" do, "b" does not.
bool drops_with_content(std::string_view name);

#endif
