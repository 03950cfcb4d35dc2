// A term's postings (the numbers of the messages holding it, newest first
// in the date index's order) and how they are cut into pages.
//
// A list of more than per_page postings is cut before each of its
// boundary postings: messages whose number is_boundary picks, one in
// per_page on average, the same for every term. The postings newer than
// the newest boundary stay in the term's row; each boundary starts a page
// that runs down to the next boundary. Where a list is cut depends on
// which messages it holds, not on where they stand in it, so a posting
// added anywhere, as mail that comes late is, changes only the row or the
// one page it falls into (and, when it is a boundary itself, starts a new
// page with the older part of that one). A list of per_page postings or
// fewer is not cut. Either way the cut depends only on the list, never on
// how it grew.
#ifndef CORVANE_SEARCH_POSTING_PAGES_H
#define CORVANE_SEARCH_POSTING_PAGES_H

#include <cstddef>
#include <cstdint>
#include <span>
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

// True when message `number` starts a page in the lists that are cut: a
// 32-bit mix of the number is a multiple of per_page.
// Examples, per_page 2: 0 and 1 -> true, 2, 3 and 4 -> false, 5 -> true.
// REQUIRES: per_page >= 1.
bool is_boundary(std::int32_t number, std::size_t per_page);

// `list` (newest first) cut before each boundary: the first part holds the
// postings before the first boundary (none when the list starts with one),
// each next part starts with a boundary.
// Example, per_page 2: {6, 5, 4, 3, 2, 1} -> {6}, {5, 4, 3, 2}, {1}.
std::vector<std::vector<std::int32_t>> cut_at_boundaries(const std::vector<std::int32_t>& list,
                                                         std::size_t per_page);

// Where a posting added to a term falls, given its page heads (the first
// posting of each page, newest page first): 0 for the row, which holds
// what comes before them all, i >= 1 for the page of page_heads[i - 1].
std::size_t page_reached(const std::vector<std::int32_t>& page_heads, std::int32_t added,
                         const posting_order& order);

// Appends the postings of `list` as "s,n" for the first one and ",ds,dn"
// for each next one: s its date number, n its number, ds and dn the
// differences to the one before (previous minus this), all decimal.
// Example, message 5 at 900 and 2 at 800: "900,5,100,3".
void append_postings(std::string& out, std::span<const std::int32_t> list,
                     const std::vector<std::int64_t>& seconds);
inline void append_postings(std::string& out, const std::vector<std::int32_t>& list,
                            const std::vector<std::int64_t>& seconds) {
  append_postings(out, std::span<const std::int32_t>(list), seconds);
}

// The message numbers of postings as append_postings writes them; the date
// numbers are left out (the store has them).
std::vector<std::int32_t> decode_postings(std::string_view text);

// The same, noting the date number of each posting whose number is below
// the size of `dates` there: what an update run that holds no other
// message's date sorts and writes them by.
std::vector<std::int32_t> decode_postings(std::string_view text, std::vector<std::int64_t>& dates);

#endif
