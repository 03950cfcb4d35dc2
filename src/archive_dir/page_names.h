// The names of the article pages in the archive directory, and of the
// files that keep the messages as they were sent (settings.raw).
#ifndef CORVANE_ARCHIVE_DIR_PAGE_NAMES_H
#define CORVANE_ARCHIVE_DIR_PAGE_NAMES_H

#include <cstdint>
#include <string>

// The Atom feed of the newest messages, written while settings.feed is on.
constexpr const char* feed_file = "atom.xml";

// The search page, written while settings.search is on.
constexpr const char* search_page_file = "search.html";

// The folder of the thread mailboxes and the separator files, written
// while settings.raw is on.
constexpr const char* thread_folder = "t";

// The file name of article page n: "%.4d.html", e.g. 7 -> "0007.html",
// 12345 -> "12345.html".
std::string page_name(std::int32_t n);

// The file that keeps message n as it was sent: "%.4d.txt", e.g. 7 ->
// "0007.txt".
std::string saved_message_name(std::int32_t n);

// The mailbox of the thread whose first message is `first`, below the
// archive directory: "t/%.4d.mbox", e.g. 3 -> "t/0003.mbox".
std::string thread_mailbox_name(std::int32_t first);

// The most messages one thread page holds (settings.threadpages); a longer
// thread is cut into parts of this many, the last one holding the rest.
constexpr std::int32_t thread_part_messages = 100;

// The file in the thread folder of part `part` (from 0) of the page of the
// thread whose first message is `first`: "%.4d.html" for the first part,
// "%.4d-K.html" for part K-1 after it. Examples: (3, 0) -> "0003.html",
// (3, 1) -> "0003-2.html", (12345, 2) -> "12345-3.html".
std::string thread_page_file(std::int32_t first, std::int32_t part);

// The same below the archive directory: (3, 1) -> "t/0003-2.html".
std::string thread_page_name(std::int32_t first, std::int32_t part);

// The feed of that thread (settings.feed with settings.threadpages) in the
// thread folder, "%.4d.atom", and below the archive directory: 3 ->
// "0003.atom", "t/0003.atom".
std::string thread_feed_file(std::int32_t first);
std::string thread_feed_name(std::int32_t first);

// The link, from the archive directory, to the section of message n, which
// stands at `place` (from 0) in the thread whose first message is `first`:
// its part and "#n". Examples: (3, 0, 3) -> "t/0003.html#3",
// (3, 100, 250) -> "t/0003-2.html#250".
std::string thread_section_href(std::int32_t first, std::int32_t place, std::int32_t n);

#endif
