// The document frame of themed pages (settings.theme 1): every page,
// index and search page then is a standards-mode HTML document that names
// its language and, where its bytes allow, its character set, fits a
// phone's screen and takes its look from the archive's stylesheet.
//
// A themed page is laid out as
//   [byte-order mark] [the header comments of an article page]
//   <!DOCTYPE html> <html lang> <head> ... </head> <body>
//   skip link, <header> with the h1, <nav> blocks, <main>, [<footer>]
//   </body> </html>
// The header comments stay the first lines of an article page, where
// update runs read them by position; comments before the doctype keep a
// browser in standards mode. The writers call append_themed_start and
// append_themed_end around the parts they write anyway, and nothing here
// is written while the theme is off.
#ifndef CORVANE_PAGE_FORMAT_THEMED_FRAME_H
#define CORVANE_PAGE_FORMAT_THEMED_FRAME_H

#include <string>
#include <string_view>

// The archive's stylesheet, linked from every themed page.
constexpr const char* stylesheet_file = "corvane.css";

// The longest page description, in bytes (cut on a character boundary
// when the text is UTF-8); a cut text ends in "...".
constexpr std::size_t max_description = 160;

// True while settings.theme is 1.
bool themed();

// What the head and the first line of the body of one themed page hold.
struct themed_page {
  std::string_view charset;      // the character set declared; "" declares none
  std::string_view title;        // HTML text of the title element, written as it is
  std::string_view description;  // plain text, escaped here (see page_description)
  std::string_view prefix;       // the way from the page to the archive folder: "" or "../"
  std::string_view head_lines;   // further lines of the head, as they are ("" for none)
  std::string_view body_class;   // the class of the body element: "article", "index", ...
  std::string_view skip_target;  // the id the skip link leads to, e.g. "message"
  std::string_view skip_text;    // the skip link's text, e.g. "Skip to the message"
};

// The character set a themed page declares: "utf-8" while settings.mime is
// on (the archive's bytes are UTF-8), else settings.charset, and "" (none
// declared) when that is "NONE": the bytes are then the mailbox's own.
std::string_view declared_charset();

// Appends the start of a themed page up to its skip link:
//   <!DOCTYPE html>
//   <html lang="en">
//   <head>
//   <meta charset="CHARSET">               (only with a charset)
//   <meta name="viewport" content="width=device-width, initial-scale=1">
//   <title>TITLE</title>
//   <meta name="description" content="DESCRIPTION">
//   <link rel="icon" href="data:,">
//   HEAD LINES
//   <link rel="stylesheet" href="PREFIXcorvane.css">
//   </head>
//   <body class="BODY CLASS">
//   <a class="skip" href="#TARGET">SKIP TEXT</a>
void append_themed_start(std::string& out, const themed_page& page);

// Appends "</body>\n</html>\n".
void append_themed_end(std::string& out);

// Appends "<nav aria-label=\"LABEL\">\n".
void append_nav_start(std::string& out, std::string_view label);

// Appends the search field of a page's navigation: a form that asks the
// search page (PREFIX "search.html", where `prefix` is the way from the
// page to the archive folder) for its words by GET, without a script:
//   <form action="PREFIXsearch.html" method="get" role="search">
//   <label for="q">Search the messages</label>
//   <input id="q" name="q" type="search">
//   <input type="submit" value="Search">
//   </form>
void append_search_field(std::string& out, std::string_view prefix);

// A description of at most max_description bytes made of `lead` and
// `text`: "LEAD: TEXT", every run of white space and control characters
// one blank, a cut text ending in "...". Only `lead` when `text` is empty.
// Example: ("Ann wrote", "Hi\n\tall") -> "Ann wrote: Hi all".
std::string page_description(std::string_view lead, std::string_view text);

// "1 message", "7 messages": `count` and `word`, plural unless 1.
std::string counted(long long count, std::string_view word);

#endif
