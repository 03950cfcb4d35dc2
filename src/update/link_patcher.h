// Adding links to a new message in the older pages of an archive.
//
// Each operation inserts one link line into both navigation blocks of one
// older page, where the article writer would have put it had the new
// message been there, and leaves the rest of the page byte for byte. None
// prints anything; a page that is missing is left missing.
#ifndef CORVANE_UPDATE_LINK_PATCHER_H
#define CORVANE_UPDATE_LINK_PATCHER_H

#include <cstdint>
#include <string>

#include "store/store.h"
#include "store/thread_map.h"
#include "volumes/archive_lookup.h"

// The older pages that get a link to a new message: the page before it,
// the page of the message it answers and the page before it in its thread;
// -1 where there is none.
struct pages_linking_to {
  std::int32_t previous = -1;
  std::int32_t answered = -1;
  std::int32_t before_in_thread = -1;
};

// Gives those pages their links to message n, named by n's `fields`: a
// "Next message" link behind each next marker of `previous`, a "Reply:"
// link before each reply end marker of `answered`, a "Next in thread" link
// behind each next-in-thread marker of `before_in_thread` (above any such
// link it has).
void patch_links_to(const std::string& dir, std::int32_t n, const message_fields& fields,
                    const pages_linking_to& pages);

// Those pages for message n with `fields`, as the whole archive gives them.
pages_linking_to linking_pages(const archive_lookup& archive, std::int32_t n,
                               const message_fields& fields);

// Those pages for message n of the store, as the store's threads give
// them; every one -1 when n is not in the store.
pages_linking_to stored_pages_linking_to(std::int32_t n);

// Points the line of links to the message as sent (settings.raw) of every
// page before message n at the thread mailbox `after` puts it in, where
// that differs from the one of `before`: n may have taken older messages
// into its thread, even its first one. The line is the one right after the
// first reply end marker; a page without it is left alone.
void patch_saved_links(const std::string& dir, const thread_map& before, const thread_map& after,
                       std::int32_t n);

#endif
