// Removing messages on request from an archive without volumes.
#ifndef CORVANE_REMOVAL_FLAT_REMOVAL_H
#define CORVANE_REMOVAL_FLAT_REMOVAL_H

#include <vector>

#include "settings/setting_values.h"

// Removes the messages `items` name from the archive in settings.dir: reads
// its pages' fields back, checks that every item names a message (else
// ends the run, nothing written), then writes each one's page as removed,
// relabels the links to it in the pages that link to it, deletes its
// attachments and saved message, writes the indexes, the feed, the search
// index's rows and postings and its thread's mailbox without it, the
// header state and the record of removed messages. Every file is
// published whole.
// REQUIRES: the caller holds the archive lock; the archive has no volumes.
void remove_from_flat_archive(const std::vector<removal_item>& items, unsigned workers);

#endif
