// Reading an existing archive back from the header comments of its pages.
//
// Every article page begins with seven comment lines, each holding one field
// of its message between double quotes, in the order received (fromdate),
// sent (date), name, email, subject, id, inreplyto; every value escaped.
// The reader relies on that order alone, not on the key names.
#ifndef CORVANE_UPDATE_ARCHIVE_READER_H
#define CORVANE_UPDATE_ARCHIVE_READER_H

#include <span>
#include <string>
#include <string_view>

#include "store/store.h"

// Reads pages 0000.html upward until the first missing one into the store
// and the sort orders, and sets store.last_message_number to the number of
// pages read (the number the new message takes). Pages behind a gap are not
// read. Every message gets the same placeholder body of one empty line.
// Progress while settings.progress is on: "Reading old headers...    ",
// the count every 10 pages, and "<count> articles." with a line end.
void read_old_headers(const std::string& dir);

// The fields of a page from its first lines (fewer than seven give empty
// values for the rest): comment_value of each, unescaped, cut to the field
// bounds of the store (79, 79, 79, 79, 99, 79, 239).
message_fields fields_from_header_lines(std::span<const std::string_view> lines);

// The text of a comment line between its first and last double quote;
// empty without a quote; the rest of the line, line end included, with
// exactly one. Example: `<!-- name="Al "Bo" Cy" -->` -> `Al "Bo" Cy`.
// A view into `line`.
std::string_view comment_value(std::string_view line);

// Turns "&lt;", "&gt;" and "&amp;" back into "<", ">" and "&"; every other
// character, an "&" that begins none of the three included, is unchanged.
// Example: "a &amp;lt; b &c" -> "a &lt; b &c".
std::string unescape_html(std::string_view text);

#endif
