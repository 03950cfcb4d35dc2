// The page of a message an update run adds, and the older pages that link
// to it, as the whole archive gives them through an archive_lookup: the
// store of an archive without volumes, or the view over the tables of a
// volume archive.
#ifndef CORVANE_UPDATE_NEW_PAGE_H
#define CORVANE_UPDATE_NEW_PAGE_H

#include <cstdint>
#include <string>

#include "archive_dir/output_file.h"
#include "pages/article_writer.h"
#include "store/store.h"
#include "store/thread_map.h"
#include "volumes/archive_lookup.h"

// The links of the page of message n with `fields`, as store_navigation
// gives them over a store of every message.
navigation_links new_page_links(const archive_lookup& archive, std::int32_t n,
                                const message_fields& fields);

// Publishes the page of `message` (numbered as in the archive) into `dir`
// with the links `archive` gives it, references in its body found there
// too, and its attachments; `threads` names its thread mailbox (see
// article_page). An existing page is left alone unless `overwrite` is
// non-zero. Prints what write_articles prints for that one page while
// settings.progress is on. Gives the page's identity (inode 0 when left
// alone).
file_identity publish_new_page(const std::string& dir, const std::string& label, int overwrite,
                               const message_entry& message, const archive_lookup& archive,
                               const thread_map* threads);

#endif
