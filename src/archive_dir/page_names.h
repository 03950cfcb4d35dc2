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

#endif
