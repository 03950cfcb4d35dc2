// The buckets of a fresh search index (see search_index.h for the files),
// made from the terms gathered of the whole archive.
#ifndef CORVANE_SEARCH_FRESH_BUCKETS_H
#define CORVANE_SEARCH_FRESH_BUCKETS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "search/search_words.h"

struct page_file;

// Where a message stands in the date index's order, newest first, and the
// other way round: the date numbers the postings are sorted and written
// by.
struct posting_ranks {
  std::vector<std::int64_t> seconds;       // by number
  std::vector<std::int32_t> rank;          // by number; 0 the newest
  std::vector<std::int32_t> newest_first;  // numbers by rank
};

// The ranks of the store's messages.
// REQUIRES: the store is read.
posting_ranks ranks_of_store();

// The gathered terms sorted into their buckets (term_bucket): for each
// bucket, where its terms stand in `words`.
struct bucketed_terms {
  struct ref {
    std::uint32_t run;
    std::uint32_t index;
  };
  search_words words;
  std::vector<std::vector<ref>> buckets;
};

bucketed_terms sort_into_buckets(search_words words);

// The files of bucket `bucket` (its terms' pages, then the bucket's rows,
// named as in the search folder), postings cut into pages for `per_page`;
// appends the terms that word lists hold to `listed`, ascending. Frees the
// postings of the bucket's terms, so that buckets may be made by several
// threads at once, each its own.
std::vector<page_file> fresh_bucket_files(std::uint32_t bucket, bucketed_terms& terms,
                                          std::size_t per_page, const posting_ranks& ranks,
                                          std::vector<std::string>& listed);

#endif
