// Taking messages removed on request out of the search index of an archive
// (see search_index.h for its files).
#ifndef CORVANE_SEARCH_SEARCH_REMOVAL_H
#define CORVANE_SEARCH_SEARCH_REMOVAL_H

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

// Takes the messages `gone` out of the index in `dir`, whose pages were cut
// for `per_page`: every term row and page that holds one of them is
// written again without it; a term that no other message holds leaves its
// bucket and its word list (a file left empty goes); the rows files of
// their numbers are written again from the store, where they are removed.
// Every bucket is read, since a removed message's words are no longer at
// hand. A term whose postings are cut into pages is cut again; a page that
// no longer heads one of its pages is left as it is, named by no row.
// REQUIRES: the store holds every message, `gone` marked removed; the
// caller holds the archive lock.
void remove_from_search_index(const std::string& dir, const std::set<std::int32_t>& gone,
                              std::size_t per_page);

#endif
