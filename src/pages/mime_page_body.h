// The body of an article page for modern mail (settings.mime on).
//
// The message kept whole by the mailbox reader is read as MIME: the
// headers the page shows (Date, From, Message-Id, Subject, In-Reply-To and
// To, in their order, found in any letter case, written with these names)
// decoded to one line each; its text parts rendered line by line exactly
// as write_body renders a plain message (quotes, signature, links); its
// HTML parts through filter_html_passage, with "cid:" links pointing at the
// saved parts; and at its end the list of attachments. All of it is UTF-8.
// With settings.hideaddresses on, addresses are hidden in all of it, and
// in the attachments' names and the text attachments' contents.
#ifndef CORVANE_PAGES_MIME_PAGE_BODY_H
#define CORVANE_PAGES_MIME_PAGE_BODY_H

#include <string>
#include <vector>

#include "mime/mime_body.h"
#include "store/store.h"

// A file of the archive that a page links to.
struct page_file {
  std::string name;  // in the archive directory
  std::string data;
};

// The header lines the page of a message with `headers` shows (when
// settings.showheaders is on): one "Name: value" line for each header of
// page_headers, in the order of `headers`, its value decoded by
// decode_header_text; then a blank line.
// Example: {{"subject", "=?utf-8?q?caf=C3=A9?="}} -> "Subject: caf\xc3\xa9\n\n".
std::string header_lines(const std::vector<mime_header>& headers);

// `message` read as its page reads it: attachments up to
// settings.attachlimit bytes saved.
mime_body read_page_mime_body(const message_entry& message);

// Appends the body part of the page of `message` to `out` (framed like
// write_body's) and adds the attachments to save to `files`.
void write_mime_body(std::string& out, const message_entry& message, std::vector<page_file>& files);

// The same with `body`, `message` as read_page_mime_body read it.
void write_mime_body(std::string& out, const message_entry& message, mime_body body,
                     std::vector<page_file>& files);

// Appends the list of attachments: for each, its file name as the mail
// gives it (escaped; the saved name when it has none), linked to the saved
// file with a download attribute holding that name, then its type and
// size; a part not saved is listed without a link and says why.
// Example: <li> <a href="0003-1.png" download="cat.png">cat.png</a> (image/png, 120 bytes)
void append_attachment_list(std::string& out, const std::vector<mime_attachment>& attachments);

#endif
