// The four index pages: by date, by thread, by subject and by author.
//
// Each page is written anew from the store on every run (normal and update),
// after the article pages; nothing is read back from an earlier copy. Every
// message line carries an anchor named by the message number, the target of
// the index links of its article page. Subjects, author names and Date
// header texts are escaped wherever they stand; label and URLs are not.
// Walks are iterative: a mailbox in date order or a reply chain thousands
// deep costs no stack.
#ifndef CORVANE_INDEXES_INDEXES_H
#define CORVANE_INDEXES_INDEXES_H

#include <functional>
#include <string>

#include "indexes/index_source.h"

// Each writes its whole page into `dir` under its file name from settings
// (date_index_file, ...), or ends the run through fatal_error.
// REQUIRES: the store is complete and threaded (build_threads has run).
void write_date_index(const std::string& dir, const std::string& label, const std::string& archives,
                      const std::string& about);
void write_thread_index(const std::string& dir, const std::string& label,
                        const std::string& archives, const std::string& about);
void write_subject_index(const std::string& dir, const std::string& label,
                         const std::string& archives, const std::string& about);
void write_author_index(const std::string& dir, const std::string& label,
                        const std::string& archives, const std::string& about);

// Writes the four indexes in the order date, thread, subject, author, as
// the four writers above do one after another. With `workers` above 1 the
// pages are built side by side by that many threads (at most four), each
// whole in memory, and then published one by one in that order, so the
// progress lines, and a failure with the indexes before it published, come
// exactly as from the writers one after another.
void write_indexes(const std::string& dir, const std::string& label, const std::string& archives,
                   const std::string& about, unsigned workers);

// The same for the messages of `source` (a volume's, written into its
// folder `dir`).
void write_indexes(const std::string& dir, const std::string& label, const std::string& archives,
                   const std::string& about, unsigned workers, const index_source& source);

// What the list functions below call after each message line: it may write
// the text gathered so far out and empty it. An empty hook keeps the whole
// list in `out`.
using flush_hook = std::function<void(std::string&)>;

// The message lines of each index, appended to `out` (and handed to `flush`
// as they grow); nothing for an empty store. They list the messages of
// `source`, by default the whole store.
//
// By date: one line per message in date order,
//   <li> <a href="0007.html"><b>subject</b></a> <a name="7"><i>name</i></a>
void list_by_date(std::string& out, const flush_hook& flush = {},
                  const index_source* source = nullptr);

// By thread: every message that answers nothing in date order, each followed
// by its replies depth first in reply-list order. A reply line has a blank
// before "</b>"; a reply at a level below settings.thrdlevels sits in a
// "<ul>" of its own, which also holds its replies. Messages that answer
// themselves or belong to a ring of replies are written nowhere.
void list_thread_starts(std::string& out, const flush_hook& flush = {},
                        const index_source* source = nullptr);

// With settings.theme 1 every message line is a themed row (index_frame.h)
// and the list comes in groups of rows, each its own "<ul>" (row_groups.h).
//
// By subject (reply prefixes removed) and by author: groups in ascending key
// order without regard to case, each with a header "<li> <b>key</b>" unless
// its key equals (case ignored) that of the group before it, where the key
// before the first group is empty; later messages first within a group,
// every message in a "<ul>" of its own with its Date header text.
void list_by_subject(std::string& out, const flush_hook& flush = {},
                     const index_source* source = nullptr);
void list_by_author(std::string& out, const flush_hook& flush = {},
                    const index_source* source = nullptr);

#endif
