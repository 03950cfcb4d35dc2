// Taking messages removed on request out of the search index of an archive
// (see search_index.h for its files).
#ifndef CORVANE_SEARCH_SEARCH_REMOVAL_H
#define CORVANE_SEARCH_SEARCH_REMOVAL_H

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "store/store.h"

// The buckets ("p-XXX" and "i-XXX", as term_bucket numbers them) that can
// hold the terms of the message with `fields` whose page is `page`: those
// of its field terms and of every word of the page's text, read both with
// its tags taken out and with each tag as a blank, so that no word the
// index took from a line the page shows is missed.
std::set<std::uint32_t> buckets_of_page(std::string_view page, const message_fields& fields);

// Takes the messages `gone` out of the index in `dir`, whose pages were cut
// for `per_page`, reading only the buckets `buckets` (every bucket when it
// is nullptr): every term row and page that holds one of them is
// written again without it; a term that no other message holds leaves its
// bucket and its word list (a file left empty goes); the rows files of
// their numbers are written again from the store, where they are removed.
// A term whose postings are cut into pages is cut again, and leaves the
// pages it no longer has (a page file left empty goes).
// REQUIRES: the store holds every message, `gone` marked removed; the
// caller holds the archive lock.
void remove_from_search_index(const std::string& dir, const std::set<std::int32_t>& gone,
                              std::size_t per_page, const std::set<std::uint32_t>* buckets = nullptr);

#endif
