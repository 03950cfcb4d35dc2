// What removing a message changes in the files around its page: the link
// lines of the pages that link to it, and the files kept for it alone (its
// attachments and the message as sent).
#ifndef CORVANE_REMOVAL_REMOVED_FILES_H
#define CORVANE_REMOVAL_REMOVED_FILES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `page` with the text of every navigation link line to page n replaced by
// the removed form:
//   <li> <b>Reply:</b> <a href="0007.html">name: "subject"</a>
// becomes
//   <li> <b>Reply:</b> <a href="0007.html">(removed)</a>
// Every other line, links in the body included, stays as it is.
std::string with_removed_links(std::string_view page, std::int32_t n);

// True when `name` is a file kept for message n alone: its saved message
// ("0007.txt") or one of its attachments ("0007-2.png").
bool is_file_of_message(std::string_view name, std::int32_t n);

// The files of message n that its page links, as named there.
std::vector<std::string> files_linked_from(std::string_view page, std::int32_t n);

// Deletes those of `names` that are files of message n from `dir`.
void delete_files_of(const std::string& dir, const std::vector<std::string>& names, std::int32_t n);

// A normal run: deletes from `dir` every file an earlier run kept for the
// messages of the store that are removed. Reads the folder only when the
// store holds a removed message.
void delete_files_of_removed(const std::string& dir);

#endif
