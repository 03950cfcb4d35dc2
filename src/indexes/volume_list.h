// The volume list: the index.html of a volume archive, one row per volume
// with links to its four indexes, then the whole archive's date range and
// message count.
#ifndef CORVANE_INDEXES_VOLUME_LIST_H
#define CORVANE_INDEXES_VOLUME_LIST_H

#include <string>

#include "dates/volume_period.h"
#include "volumes/volume_catalog.h"

// The page text, e.g. a row
//   <li> <b>April 1997</b> (12 messages): <a href="1997-04/index.html">[ date ]</a>...
// Volumes in the catalog's order, newest first (undated still last) while
// settings.reverse is on; the about, search and other-archives links of the
// indexes above the list; the label written as the indexes write it.
std::string volume_list_page(const volume_catalog& catalog, volume_period period,
                             const std::string& label, const std::string& archives,
                             const std::string& about);

// Publishes the volume list as "index.html" in `dir`; prints
// "Writing volume list to \"<path>\"...\n" while settings.progress is on.
void write_volume_list(const std::string& dir, const volume_catalog& catalog, volume_period period,
                       const std::string& label, const std::string& archives,
                       const std::string& about);

#endif
