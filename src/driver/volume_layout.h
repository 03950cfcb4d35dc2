// The layout of a volume archive on disk: which setting an archive was
// built with, the folder of each volume, and what a rebuild under another
// setting leaves behind.
#ifndef CORVANE_DRIVER_VOLUME_LAYOUT_H
#define CORVANE_DRIVER_VOLUME_LAYOUT_H

#include <optional>
#include <string>

#include "indexes/index_source.h"
#include "volumes/volume_catalog.h"
#include "volumes/volume_messages.h"

// Ends the run, before anything is written, when the archive in `dir` was
// built with another volume setting than settings.volume: "Archive \"dir\"
// was built with volume month; run with that setting, or rebuild it with
// -x." A normal run with overwrite may change the setting. An archive
// without pages may take any. Gives the archive's catalog, when it has one.
std::optional<volume_catalog> check_volume_setting(const std::string& dir, bool update);

// The source of the indexes of a volume, in its folder; its tree starts
// are linked to the thread pages `thread_pages` gives (none when unset).
index_source volume_source(const volume_messages& volume, const thread_page_finder& thread_pages = {});

// Writes the folder of a volume: its four indexes and its table. Gives the
// catalog entry of the volume (count and date range; id left to the caller).
volume_entry write_volume_folder(const std::string& dir, const std::string& name,
                                 const volume_messages& volume, unsigned workers,
                                 const thread_page_finder& thread_pages = {});

// With settings.threadpages, the thread pages of a store that holds every
// message of the archive, threaded (threads_of_store); unset otherwise.
thread_page_finder store_thread_pages();

// After a rebuild with overwrite: removes the files of the other layout
// (the four top-level indexes and "headers.state" of an archive without
// volumes; the catalog and map of one with them) and the folders of `old`
// that `now` does not list. A folder that holds files of its owner's is
// left with them.
void remove_stale_layout(const std::string& dir, const std::optional<volume_catalog>& old,
                         const volume_catalog* now);

#endif
