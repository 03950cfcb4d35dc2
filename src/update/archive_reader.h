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
#include <vector>

#include "archive_dir/output_file.h"
#include "page_format/escape.h"
#include "store/store.h"
#include "update/comment_values.h"
#include "update/header_state.h"
#include "update/page_text.h"

// Reads pages 0000.html upward until the first missing one into the store
// and the sort orders, and sets store.last_message_number to the number of
// pages read (the number the new message takes). Pages behind a gap are not
// read. Every message gets the same placeholder body of one empty line.
// Progress while settings.progress is on: "Reading old headers...    ",
// the count every 10 pages, and "<count> articles." with a line end.
// A page that `state` (by default one that lists no page) gives fields for, checked against its identity as
// the file system reports it now, is not opened. Gives the identity of
// every page read, as taken before its fields were (inode 0 where unknown).
// With `workers` above 1, that many threads find the pages side by side,
// a block at a time (pages behind a gap may be looked at, never entered).
std::vector<file_identity> read_old_headers(const std::string& dir,
                                            const header_state& state = header_state{},
                                            unsigned workers = 1);

// Finds page n: sets `identity` to the page's as the file system reports
// it now (inode 0 when there is none) and `fields` to those `state` lists
// for that identity, or else to those read from the page's first lines
// (`text` and `lines` are room for that). False, with `fields` unchanged,
// when the page cannot be read.
bool find_page(page_directory& pages, const header_state& state, std::int32_t n,
               std::string& text, std::vector<std::string_view>& lines, message_fields& fields,
               file_identity& identity);

// The fields of a page from its whole text, as reading it back gives them.
message_fields fields_from_page(std::string_view page);

// Whether fields_from_page gives back `fields` unchanged from the page
// they head: every value fits its bound and holds no line end (escaping
// and unescaping cancel out, and a quote inside a value is kept). A run
// can then list them without reading its page again.
bool read_back_unchanged(const message_fields& fields);

// The fields of a page from its first lines (fewer than seven give empty
// values for the rest): comment_value of each, unescaped, cut to the field
// bounds of the store (79, 79, 79, 79, 99, 79, 239); dated from them as
// date_from_page does.
message_fields fields_from_header_lines(std::span<const std::string_view> lines);

#endif
