// Removing messages on request from an archive, with or without volumes.
#ifndef CORVANE_REMOVAL_REMOVAL_RUN_H
#define CORVANE_REMOVAL_REMOVAL_RUN_H

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "settings/setting_values.h"

// How a removal reads and writes an archive of one layout.
struct removal_layout {
  // Fills a fresh store with the fields of every message of the archive in
  // settings.dir (the messages the process-wide removal list names marked
  // removed as they enter), sets its last number and threads it.
  std::function<void()> read;
  // Once the pages are written: writes the indexes that list the messages
  // `changed` (those removed and those whose threads change with them) and
  // the state the layout keeps of its pages.
  std::function<void(const std::set<std::int32_t>& changed)> write_indexes;
};

// Removes the messages `items` name from the archive in settings.dir: reads
// its fields, checks that every item names a message (else ends the run,
// nothing written), records them (removed.state), then writes each one's
// page as removed, writes the navigation of the pages of its thread and
// of those that link to it as the store now gives it (a message that
// answered it by its subject alone leaves its thread), deletes its
// attachments and saved message, and writes the indexes, the feed, the
// search index's postings and rows, its thread's mailbox and (with
// settings.threadpages) the pages and feeds of the threads it changes
// without it. Every file is published whole.
// REQUIRES: the caller holds the archive lock.
void remove_messages(const std::vector<removal_item>& items, const removal_layout& layout);

// The layout of an archive without volumes: its fields from its pages and
// headers.state; its four indexes and headers.state written anew.
removal_layout flat_layout(unsigned workers);

#endif
