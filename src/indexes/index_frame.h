// The frame every index page shares: title and heading, the navigation
// blocks, the date range and message count, the archiving time and the
// footer, around the list that each index writes itself.
//
#ifndef CORVANE_INDEXES_INDEX_FRAME_H
#define CORVANE_INDEXES_INDEX_FRAME_H

#include <string>
#include <string_view>

#include "archive_dir/output_file.h"
#include "indexes/indexes.h"

enum class index_kind { date, thread, subject, author };

// The word of an index in its title, heading and progress text: "date",
// "thread", "subject" or "author".
std::string_view index_word(index_kind kind);

// The file name of an index from settings (date_index_file, ...).
const std::string& index_file(index_kind kind);

// Appends the top of the page: title, heading with the "start" anchor, the
// navigation block (about link, "Most recent messages" on the date and
// thread indexes while settings.reverse is 0, links to the three other
// indexes, other archives link), the Starting / Ending / Messages lines and
// the "<ul>" that opens the list (with the theme, the list writes its
// own). `about` and `archives` equal to "NONE" leave their links out; the
// label and the URLs are written unchanged. With settings.mime on, the
// UTF-8 byte-order mark comes first.
//
// For the indexes of a volume (`source` with a non-empty `up`), links out of
// the volume's folder (relative about and archives URLs, the feed, the
// search page) get `up` in front, and a line "All volumes" links the volume
// list after the about link. A null `source` is the whole store.
void append_index_head(std::string& out, index_kind kind, const std::string& label,
                       const std::string& archives, const std::string& about,
                       const index_source* source = nullptr);

// Appends the bottom of the page: the end of the list, the last message date
// (with the "end" anchor on the date and thread indexes only), the archiving
// time, the navigation block again without about and recent links, and the
// footer.
void append_index_tail(std::string& out, index_kind kind, const std::string& archives,
                       const index_source* source = nullptr);

// The text of an index page on its way to its file. The page is built in
// `text` and written out in blocks as it grows, so a list of a million
// lines never stands whole in memory; the file gets its name only when
// publish() is called, so a reader never sees half an index and a failed
// run leaves the old one.
class index_output {
 public:
  // Opens the file for the index of `kind` inside `dir`. Ends the run
  // through fatal_error when the file cannot be written.
  index_output(const std::string& dir, index_kind kind);

  std::string text;  // the part of the page not written out yet

  // A hook that writes `text` out once it holds a block or more.
  flush_hook flush();

  // The same for an index built beside others by a thread of its own: a
  // write that fails ends the run only when the index is published.
  flush_hook flush_side_by_side();

  // Writes the rest and publishes the page; then, while settings.progress
  // is on, prints "Writing <word> index to \"<path>\"...\n". An index that
  // cannot be written so never shows its progress line, as a page does not.
  void publish();

 private:
  index_kind kind_;
  output_file file_;
};

// Appends "<a name=\"n\"><i>text</i></a>\n" with `text` escaped: the anchor
// that ends every message line of an index.
void append_anchor(std::string& out, int number, std::string_view text);

// Appends a row of a themed list, every message's:
//   <li id="7"><a href="0007.html">text</a> aside
// with text and aside escaped and `up` before the page's name: the id is
// the anchor the index links of the article page lead to, and the row
// holds two elements however many rows the page has.
void append_themed_row(std::string& out, int number, std::string_view text, std::string_view aside,
                       std::string_view up);

// Appends a line of the date index, which is also the line of a thread
// start: "<li> <a href=\"0007.html\"><b>subject</b></a> " and the anchor,
// with subject and name escaped and `up` before the page's name; with the
// theme, the themed row of subject and name.
void append_message_line(std::string& out, int number, std::string_view subject,
                         std::string_view name, std::string_view up = "");

#endif
