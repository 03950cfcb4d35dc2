// Article pages: one page per message, "%.4d.html" of its number.
//
// A page begins with seven header comments, one per line, that update mode
// reads back by position: received, sent, name, email, subject, id,
// inreplyto, each value escaped with escape_html. Its two navigation blocks
// are framed by the marker comments next="start", nextthread="start" and
// reply="end", at which update mode inserts link lines.
#ifndef CORVANE_PAGES_ARTICLE_WRITER_H
#define CORVANE_PAGES_ARTICLE_WRITER_H

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive_dir/output_file.h"
#include "pages/mime_page_body.h"
#include "store/store.h"
#include "store/thread_map.h"

// What write_articles calls after each page it published: the number, the
// page's whole text and the identity of its file.
using page_published_hook =
    std::function<void(std::int32_t number, std::string_view page, const file_identity& identity)>;

// Whether the hook reads the text of page `number`. A worker that wrote a
// page whose text is not read drops it at once, on the thread that made it:
// the memory is used again while it is still in the cache, and the thread
// publishing the pages frees nothing of another's. The hook then gets an
// empty text.
using page_text_wanted = std::function<bool(std::int32_t number)>;

// Writes the pages of messages `first`, `first`+1, ... up to the last
// message of the store into `dir`. An existing page is left alone unless
// `overwrite` is non-zero. With `overwrite` 0, store.last_message_number
// ends as the last number found. Prints the progress when settings.progress
// is on. Ends the run with "Couldn't write \"%s\"." when a page cannot be
// written (earlier pages stay as they were). Calls `published` (when set)
// after each page written, in ascending number. With `workers` above 1,
// that many threads render the pages ahead while this one publishes them
// in order; during a fresh build (fresh_build.h) they write the pages too,
// and this thread takes them in order. Either way the files, the progress
// text and a failure (the first page in order that failed) come as with
// one.
// `threads` names each page's thread mailbox (see article_page). With
// `wanted`, pages written by workers keep their text only where it says so.
// REQUIRES: the store is read and threaded; `dir` exists; `wanted` is safe
// to call from several threads at once.
void write_articles(const std::string& dir, const std::string& label, int overwrite,
                    std::int32_t first, const page_published_hook& published = {},
                    unsigned workers = 1, const thread_map* threads = nullptr,
                    const page_text_wanted& wanted = {});

// The fewest messages a thread has a page of its own with (settings.threadpages).
constexpr std::int32_t least_thread_page_messages = 2;

// The first message of the thread page that `threads` puts n on, or -1
// when its thread has fewer than least_thread_page_messages (or n is in
// none).
std::int32_t thread_page_first(const thread_map& threads, std::int32_t n);

// The link from the archive directory to message n's section of its
// thread's page ("t/0003-2.html#250", see thread_section_href), or "" when
// `threads` puts n in no thread of least_thread_page_messages or more.
std::string whole_thread_href(const thread_map& threads, std::int32_t n);

// One link of a navigation block: the message it leads to and the name and
// subject it shows, viewed where they are kept (the store, or the links'
// own `kept` fields).
struct navigation_link {
  std::int32_t number = -1;
  std::string_view name;
  std::string_view subject;
  bool maybe = false;  // "Maybe in reply to", "Maybe reply"
};

// What the navigation block of a page links to, in the order it lists them.
// An update run finds these through its lookup of the whole archive (the
// store, or the tables of a volume archive); it keeps the fields of the
// linked messages in `kept`.
struct navigation_links {
  navigation_links() = default;
  // Moving keeps the kept fields where they are; a copy would view the
  // original's, so there is none.
  navigation_links(navigation_links&&) = default;
  navigation_links& operator=(navigation_links&&) = default;
  navigation_links(const navigation_links&) = delete;
  navigation_links& operator=(const navigation_links&) = delete;

  // Keeps `fields` for the life of the links; gives a link to message n
  // that views them.
  navigation_link keep_link(std::int32_t n, message_fields fields, bool maybe);

  std::optional<navigation_link> next;
  std::optional<navigation_link> previous;
  std::optional<navigation_link> answered;
  std::optional<navigation_link> next_in_thread;
  std::vector<navigation_link> replies;
  std::list<message_fields> kept;  // elements stay in place as it grows
};

// The links of message n from the store.
// REQUIRES: the store is read and threaded.
navigation_links store_navigation(std::int32_t n, const message_fields& fields);

// The whole text of the page of `message`, as write_articles writes it.
// With settings.mime on, the page begins with the UTF-8 byte-order mark,
// its body is read as MIME, and the files it links (attachments) are added
// to `files` when that is given.
// After the first navigation block: with settings.raw on, the line of
// links to the message as sent and to its thread's mailbox (the thread
// that `threads` puts it in; none without `threads`), and the saved
// message file is added to `files` when the store kept the message as
// sent; with settings.replyto set (not "NONE"), the reply link; with
// settings.threadpages on, the link to its section of its thread's page
// (none without `threads`, or outside a thread page).
// REQUIRES: the store is read and threaded.
// `links`, when given, takes the place of the links the store gives.
std::string article_page(const message_entry& message, const std::string& label,
                         std::vector<page_file>* files = nullptr, const thread_map* threads = nullptr,
                         const navigation_links* links = nullptr);

// `page`, the page of message n, with both navigation blocks (from each
// next="start" marker to its reply="end" marker) as the store gives them
// now, and with settings.raw on the line of links to the message as sent
// after the first one naming its thread in `threads`; the rest of the page
// stays byte for byte.
// REQUIRES: the store is read and threaded.
std::string with_store_navigation(std::string_view page, std::int32_t n, const thread_map* threads);

#endif
