// The body of a MIME message as the page writer shows it: the sections of
// text and HTML to render, and the parts to save as files.
//
// The message is walked part by part, each with the type content_type_of
// reads (text/plain where the Content-Type names no subtype or cannot be
// read): text/plain (and text/enriched) parts are shown as text, text/html
// parts as HTML; of a multipart/alternative only the text/plain alternative
// is shown, or the HTML one when there is none; a message/rfc822 part is
// shown as a quoted message (its From, Date and Subject, then its text,
// every line behind "> "); every other part, and every part with a file
// name, is an attachment. Multiparts and enclosed messages are followed
// max_mime_depth levels deep; a deeper one is listed as an attachment that
// is not saved.
#ifndef CORVANE_MIME_MIME_BODY_H
#define CORVANE_MIME_MIME_BODY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mime/header_text.h"

// How many levels of multiparts and enclosed messages are followed.
constexpr int max_mime_depth = 16;

// The longest file name shown for an attachment, in bytes.
constexpr std::size_t max_shown_file_name = 255;

// The longest content type shown for an attachment, in bytes.
constexpr std::size_t max_shown_type = 100;

// The headers a page shows, in the spelling it shows them in; a message's
// headers of other names are not read.
constexpr std::string_view page_headers[] = {"Date",        "From", "Message-Id", "Subject",
                                             "In-Reply-To", "To"};

enum class section_kind { text, html };

// One stretch of the body, in UTF-8. Text is lines ending in "\n"; HTML
// is the part's markup as it came (unfiltered).
struct mime_section {
  section_kind kind;
  std::string text;
};

// One part saved (or, when too large or too deep, only listed).
struct mime_attachment {
  std::string file_name;   // as the mail gives it, as one line of UTF-8, cut; may be empty
  std::string type;        // "type/subtype" in lower case, cut
  std::size_t size = 0;    // decoded bytes
  std::string saved_name;  // empty: listed but not saved
  bool too_deep = false;   // not followed: nested deeper than max_mime_depth
  std::string content_id;  // without angle brackets; may be empty
  std::string data;        // the decoded bytes, when saved
};

struct mime_body {
  std::vector<mime_header> headers;  // the message's own headers of page_headers
  std::vector<mime_section> sections;
  std::vector<mime_attachment> attachments;
};

// Reads the raw message `text` (header block, blank line, body) of message
// `number`. Attachments larger than `limit` bytes are listed, not saved.
// A text the library cannot read as a message (its first line is no
// header line) is one text section: all of it, read as undeclared 8-bit
// text, with no headers.
mime_body read_mime_body(std::string_view text, std::int32_t number, std::size_t limit);

// How many bodies read_mime_body has read on the calling thread, so that
// tests and benchmarks see how often a message is parsed.
std::size_t mime_bodies_read();

#endif
