// The feed of one thread (settings.feed with settings.threadpages),
// "t/NNNN.atom" beside its page: every message of the thread, newest
// first, each entry as the archive's feed writes it (feed_writer.h), its
// link leading up from the thread folder. A reader follows one discussion
// with it; the thread page links it from its head.
#ifndef CORVANE_THREAD_PAGES_THREAD_FEED_H
#define CORVANE_THREAD_PAGES_THREAD_FEED_H

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "store/store.h"
#include "store/thread_map.h"

// Where a run takes what the entries of a thread feed say: the fields of
// a message, and its summary as a feed holds it ("" for none).
struct thread_feed_source {
  std::function<std::optional<message_fields>(std::int32_t)> fields_of;
  std::function<std::string(std::int32_t)> summary_of;
};

// The source of a run whose store holds every message with its body.
thread_feed_source store_feed_source();

// The source of a run that has the bodies of older messages no more:
// fields from `fields_of`, the summary of `fresh` (when given) from its
// body and those of older messages from the feeds that are there, the one
// of the thread `before` puts each in or else the archive's feed (none
// when neither holds it). A feed is read once, when a summary is first
// asked of it.
thread_feed_source update_feed_source(const std::string& dir, const thread_map& before,
                                      std::function<std::optional<message_fields>(std::int32_t)> fields_of,
                                      const message_entry* fresh);

// Writes the feed of the thread `members` (its first message first) into
// `dir`, titled after `label` and the first message's subject; a member
// `source` gives no fields for, or that was removed on request, is left
// out. Newest first is the date
// index's order reversed: later date, then higher number, first.
void write_thread_feed(const std::string& dir, const std::string& label,
                       std::span<const std::int32_t> members, const thread_feed_source& source);

#endif
