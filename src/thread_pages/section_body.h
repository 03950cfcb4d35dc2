// The body of a message as its thread's page shows it: the body of its
// own article page, taken from between the page's body markers, so that
// filter, decoding, attachments, hidden addresses and escaping are those
// of the page itself, with its relative links made to lead from the
// thread folder.
#ifndef CORVANE_THREAD_PAGES_SECTION_BODY_H
#define CORVANE_THREAD_PAGES_SECTION_BODY_H

#include <string>
#include <string_view>

// The text of an article page between the line of its body start marker
// and the line of its body end marker, both left out; "" when the page
// has no such pair.
std::string_view article_body(std::string_view page);

// `body` as a page one folder below the archive directory must write it:
// the value of every href and src attribute inside a tag that is a
// relative URL (no scheme, not beginning with "/" or "#") gets "../" in
// front; text outside tags stays as it is. Examples:
//   <a href="0000.html">        -> <a href="../0000.html">
//   <img src="0012-2.png">       -> <img src="../0012-2.png">
//   <a href="https://x.org/">   unchanged
std::string body_for_thread_folder(std::string_view body);

// `body` with every run of quoted lines of a themed page (lines beginning
// "<i class=\"quote"), outside preformatted text, inside
//   <details class="quoted"><summary>Quoted text</summary>
//   ...
//   </details>
// so that a reply reads without its parent repeated, and opens on a click
// without a script.
std::string collapsed_quotes(std::string_view body);

#endif
