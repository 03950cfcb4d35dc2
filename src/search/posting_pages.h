// A term's postings (the numbers of the messages holding it, newest first
// in the date index's order) and how they are cut into pages.
//
// A list of c postings is cut from its oldest end: f = (c - 1) / per_page
// full pages of per_page postings, page 0 the oldest, and above them the
// newest c - f * per_page postings (1 to per_page), which stay in the
// term's row. So a posting added at the newest end, as new mail is, changes
// only the row, or fills it and moves its oldest per_page postings out as
// page f; a posting added further down changes the pages from its own up.
// The cut depends only on the list, never on how it grew.
#ifndef CORVANE_SEARCH_POSTING_PAGES_H
#define CORVANE_SEARCH_POSTING_PAGES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Newest first in the date index's order: date number descending, then
// message number descending. `seconds` holds the date number of every
// message by number.
struct posting_order {
  const std::vector<std::int64_t>& seconds;
  // True when message a comes before message b.
  bool operator()(std::int32_t a, std::int32_t b) const {
    std::int64_t sa = seconds[static_cast<std::size_t>(a)];
    std::int64_t sb = seconds[static_cast<std::size_t>(b)];
    return sa != sb ? sa > sb : a > b;
  }
};

// A list cut into pages: the newest postings, and the full pages below
// them, newest page first, each newest first.
struct cut_postings {
  std::vector<std::int32_t> newest;
  std::vector<std::vector<std::int32_t>> pages;
};

// Cuts `list` (newest first), which lies on `pages_below` full pages that
// stay as they are, so that the whole is cut as described above. The pages
// given are numbered pages_below + pages.size() - 1 down to pages_below.
// Example, per_page 2: ({9,8,7,6,5}, 0) -> newest {9}, pages {{8,7},{6,5}};
// ({9,8,7}, 1) -> newest {9}, pages {{8,7}} (page 1).
// REQUIRES: per_page >= 1.
cut_postings cut_into_pages(const std::vector<std::int32_t>& list, std::size_t pages_below,
                            std::size_t per_page);

// How many pages, counted from the newest one, a posting reaches that is
// added to a term whose pages start with `page_heads` (the newest posting
// of each page, newest page first): those whose first posting comes before
// it. 0 when it comes before them all (it goes into the row).
std::size_t pages_reached(const std::vector<std::int32_t>& page_heads, std::int32_t added,
                          const posting_order& order);

// Appends the postings of `list` as "s,n" for the first one and ",ds,dn"
// for each next one: s its date number, n its number, ds and dn the
// differences to the one before (previous minus this), all decimal.
// Example, message 5 at 900 and 2 at 800: "900,5,100,3".
void append_postings(std::string& out, const std::vector<std::int32_t>& list,
                     const std::vector<std::int64_t>& seconds);

// The message numbers of postings as append_postings writes them; the date
// numbers are left out (the store has them).
std::vector<std::int32_t> decode_postings(std::string_view text);

#endif
