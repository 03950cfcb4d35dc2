// Reading an existing archive back from the header comments of its pages.
#ifndef CORVANE_UPDATE_ARCHIVE_READER_H
#define CORVANE_UPDATE_ARCHIVE_READER_H

#include <string>
#include <string_view>

// Reads pages 0000.html upward until the first missing one into the store
// and the sort orders, and sets store.last_message_number to the number of
// pages read (the number the new message takes).
void read_old_headers(const std::string& dir);

// The text of a comment line between its first and last double quote;
// empty without a quote; the rest of the line with exactly one.
std::string comment_value(std::string_view line);

// Turns "&lt;", "&gt;" and "&amp;" back into "<", ">" and "&".
std::string unescape_html(std::string_view text);

#endif
