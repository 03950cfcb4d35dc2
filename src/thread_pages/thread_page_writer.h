// Writing the thread pages of an archive (settings.threadpages) into its
// thread folder: every thread of least_thread_page_messages or more gets
// "t/NNNN.html", cut into parts of thread_part_messages ("t/NNNN-2.html",
// ...), NNNN the number of its first message. Each section is made from
// the page of its message as it stands in the archive (its header comments
// and its body), so the pages must be written first; a member whose page
// cannot be read is left out of its part.
//
// With settings.feed every thread page has its feed (thread_feed.h). A
// normal run writes every thread's page and removes the thread pages and
// feeds an earlier run left that it did not write; an update run rewrites the pages
// of the threads whose messages changed, removes those of threads that are
// gone (or shrank to one message, or to fewer parts) and points the
// "[ whole thread ]" line of every older page at where its section now is.
#ifndef CORVANE_THREAD_PAGES_THREAD_PAGE_WRITER_H
#define CORVANE_THREAD_PAGES_THREAD_PAGE_WRITER_H

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <set>

#include "store/thread_map.h"
#include "thread_pages/thread_feed.h"

// The message that n answers in the whole archive's threading, or -1.
using parent_finder = std::function<std::int32_t(std::int32_t n)>;

// What a run finds the thread pages' parents and (with settings.feed) the
// thread feeds' entries through.
struct thread_sources {
  parent_finder parent;
  thread_feed_source feed;
};

// The parent the store's reply list gives n, or -1 when n answers nothing.
// REQUIRES: build_threads has run.
std::int32_t stored_parent(std::int32_t n);

// True when `name`, a file name in the thread folder, is one of a thread
// page or a thread feed ("0003.html", "0003-2.html", "0003.atom").
bool is_thread_page_name(std::string_view name);

// Writes every part of the page of the thread `members` (its first message
// first) into `dir`, and with settings.feed its feed.
void write_thread_page(const std::string& dir, std::span<const std::int32_t> members,
                       const thread_sources& sources);

// A normal run: makes the thread folder, writes the page of every thread
// of `threads` that has one (with `workers` threads side by side) and
// removes every other thread page and thread feed in the folder.
void write_thread_pages(const std::string& dir, const thread_map& threads,
                        const thread_sources& sources, unsigned workers);

// An update run that added message n (-1: none, the threads changed
// otherwise): writes the page of every thread of
// `after` whose members differ from those of the same first message in
// `before` (and its feed), removes the parts and feeds no thread has any
// longer, and points the
// whole-thread line of every page before n whose section moved at its
// new place (adding or removing the line as its message gains or loses a
// thread page).
void update_thread_pages(const std::string& dir, const thread_map& before, const thread_map& after,
                         std::int32_t n, const thread_sources& sources);

// A run that rewrote the pages `numbers` of the store (removed them on
// request), which may have changed the threads from `before` to `after`:
// does what update_thread_pages does for the threads that changed, and
// writes anew the page of each thread of `after` that holds one of
// `numbers`; feeds take their summaries from the feeds as they were.
// REQUIRES: the store holds every message of the archive and is threaded.
void rewrite_thread_pages_of(const std::string& dir, const thread_map& before, const thread_map& after,
                             const std::set<std::int32_t>& numbers);

// Sets the whole-thread line of article page m to lead to `href` ("t/0003.html#5"),
// adding the line after the first navigation block's other lines when it
// is missing; an empty `href` removes the line. A page that cannot be
// read, or does not change, is left alone.
void patch_whole_thread_line(const std::string& dir, std::int32_t m, const std::string& href);

#endif
