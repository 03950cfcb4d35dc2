// The search index: static files in the folder search_folder ("search") of
// the archive, which the search page's script loads as scripts (so the
// search works from file:// as well as over HTTP).
//
// Every file is one call `cv_part("<name>",[...]);` of JSON-like data with
// one row per line, every text an ASCII string literal (append_script_string;
// see part_files.h):
//  - "p-XXX.js", XXX the bucket of a term (term_bucket, three hex digits):
//    one row per term of that bucket, terms ascending bytewise. A term in
//    at most per_page messages has the row ["term","postings"] with all of
//    them; a term in more has ["term","postings","heads"]: its postings are
//    cut into pages from the oldest end (posting_pages.h), the row holds the
//    newest ones (1 to per_page), and "heads" the first (newest) posting of
//    each full page, newest page first. Postings are written newest first
//    in the date index's order (date number descending, then number
//    descending), as "s,n" for the first and then ",ds,dn" for each next
//    one, ds and dn the differences to the one before it (previous minus
//    this), all decimal.
//  - "t-HHHHHHHH-K.js", HHHHHHHH the hash of a term (term_hash, eight hex
//    digits), K a page number (decimal, 0 the oldest page): one row
//    ["term","postings"] with the per_page postings of page K of each term
//    of that hash that has one (nearly always one term). A query loads a
//    page only when it needs postings older than those it has.
//  - "w-HEX.js", HEX the UTF-8 bytes of the first two characters of terms
//    in hexadecimal: one row "term" per term that begins so, ascending; what
//    a prefix is looked up in.
//  - "m-N.js": one row [number,"subject","name","date"] per message
//    numbered from N*messages_per_chunk on, ascending; what result rows
//    show ("date" is the Date header text).
// Example, per_page 2, "kiln" in messages 0 to 4 of one date each, 4 the
// newest: p-XXX holds ["kiln","s4,4","s3,3,s1,1"], t-HHHHHHHH-1 holds
// ["kiln","s3,3,ds,1"] and t-HHHHHHHH-0 ["kiln","s1,1,ds,1"] (s for date
// numbers, ds for their differences).
// The words of a message are those of its subject, its sender's name and
// address, and its body lines as its page shows them, quoted lines left out
// (see words.h for how text is cut into words).
#ifndef CORVANE_SEARCH_SEARCH_INDEX_H
#define CORVANE_SEARCH_SEARCH_INDEX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "search/part_files.h"

constexpr std::uint32_t term_buckets = 4096;
constexpr std::int32_t messages_per_chunk = 100;
// Postings in a full page; a term's row holds at most as many. A page of
// the commonest word is about 12 KB.
constexpr std::size_t postings_per_page = 1000;

// The hash of a term: FNV-1a (32 bits) of its UTF-8 bytes.
// Example: "" -> 0x811c9dc5.
std::uint32_t term_hash(std::string_view term);

// The bucket of a term: term_hash modulo term_buckets.
// Example: "" -> 0x811c9dc5 % 4096 = 0x5c5.
std::uint32_t term_bucket(std::string_view term);

// The file name of a term's bucket, e.g. "p-05c" for bucket 0x5c.
std::string bucket_part(std::uint32_t bucket);

// The file name of page `page` of a term, e.g. "t-811c9dc5-3" for page 3
// of "".
std::string page_part(std::string_view term, std::size_t page);

// The file name of the word list that `term` falls into: "w-" and the hex
// of the UTF-8 bytes of its first two characters, e.g. "hello" -> "w-6865".
std::string prefix_part(std::string_view term);

// Makes the search folder in `dir` as make_archive_dir makes a directory
// (settings.dirmode, its progress line, its failures).
void make_search_folder(const std::string& dir);

// Writes the whole index of the store into `dir`, postings cut into pages
// of `per_page` (postings_per_page but in tests), and removes every other
// part file from an earlier index there.
// REQUIRES: the store is read, with the bodies of all its messages;
// per_page >= 1.
void write_search_index(const std::string& dir, std::size_t per_page);

// Adds the messages numbered from `first` to the last one to the index in
// `dir`, whose pages hold `per_page` postings: rewrites only the buckets
// and word lists their words fall into, the pages their postings reach
// (none when they are the newest), and their rows' files, each published
// whole. Gives the same files as write_search_index of all the messages
// would.
// REQUIRES: the store holds the older messages' fields and the new
// messages' bodies; the caller holds the archive lock.
void add_to_search_index(const std::string& dir, std::int32_t first, std::size_t per_page);

#endif
