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
//    them. The postings of a term in more are cut into pages before each
//    of their boundary postings (posting_pages.h); its row is
//    ["term","postings","heads"] with the postings before the first
//    boundary (maybe none) and the heads, the boundaries that start its
//    pages, newest first. Postings are written newest first in the date
//    index's order (date number descending, then number descending), as
//    "s,n" for the first and then ",ds,dn" for each next one, ds and dn the
//    differences to the one before it (previous minus this), all decimal.
//  - "i-XXX.js": the same for the id terms of bucket XXX (term_bucket).
//  - "t-HHHHHHHH-N.js", HHHHHHHH the hash of a term (term_hash, eight hex
//    digits), N the number of the message at the head of one of its pages:
//    one row ["term","postings"] per term of that hash with such a page
//    (nearly always one), holding the page: its head and the older
//    postings down to the next head. A query loads a page only when it
//    needs postings older than those it has.
//  - "w-HEX.js", HEX the UTF-8 bytes of the first two characters of terms
//    in hexadecimal: one row "term" per term that begins so, ascending; what
//    a prefix is looked up in.
//  - "m-N.js": one row [number,"subject","name","date"] per message
//    numbered from N*messages_per_chunk on, ascending; what result rows
//    show ("date" is the Date header text).
// Example, per_page 2, "kiln" in messages 0 to 5 a day apart (5 the
// newest; boundaries 0, 1 and 5): p-XXX holds ["kiln","","s5,5,ds,4,ds,1"],
// t-HHHHHHHH-5 holds ["kiln","s5,5,ds,1,ds,1,ds,1"] (5 down to 2),
// t-HHHHHHHH-1 ["kiln","s1,1"] and t-HHHHHHHH-0 ["kiln","s0,0"] (s for
// date numbers, ds for their differences).
// The words of a message are those of its subject, its sender's name and
// address, and its body lines as its page shows them, quoted lines left out
// (see words.h for how text is cut into words). Its terms are its words,
// and (see part_names.h) the words of its subject and sender again as
// field terms, its id term, and the term every message holds, whose
// postings list all messages by date; word lists hold neither of the last
// two.
#ifndef CORVANE_SEARCH_SEARCH_INDEX_H
#define CORVANE_SEARCH_SEARCH_INDEX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/part_files.h"
#include "search/part_names.h"
#include "search/search_words.h"
#include "store/store.h"

// Messages whose result rows share an "m-N.js" file. A query whose 100
// results lie far apart loads 100 of them, under 1 KB each.
constexpr std::int32_t messages_per_chunk = 10;
// Postings of a term that are not cut into pages, and the mean length of
// a page of those that are (about 12 KB of the commonest word).
constexpr std::size_t postings_per_page = 1000;

// The date number of every message of the store by number, as the date
// index sorts them: what postings are ordered by.
std::vector<std::int64_t> seconds_by_number();

// Writes the rows file "m-<chunk>.js" of the store's messages.
void write_chunk(const std::string& dir, std::int32_t chunk);

// Makes the search folder in `dir` as make_archive_dir makes a directory
// (settings.dirmode, its progress line, its failures).
void make_search_folder(const std::string& dir);

// Writes the whole index of the store into `dir`, postings cut into pages
// for `per_page` (postings_per_page but in tests), and removes every other
// part file from an earlier index there. `words` is what
// gather_search_words gives (of every message); with `workers` above 1,
// that many threads make the files, and in a fresh build (fresh_build.h)
// write them too. The files are the same whatever the number of threads
// and however the words were gathered.
// REQUIRES: the store is read; per_page >= 1.
void write_search_index(const std::string& dir, std::size_t per_page, search_words words,
                        unsigned workers);

// The same, gathering the words on the calling thread, which makes every
// file.
// REQUIRES: the store is read, with the bodies of all its messages;
// per_page >= 1.
void write_search_index(const std::string& dir, std::size_t per_page);

// Adds the messages numbered from `first` to the last one to the index in
// `dir`, one after the other, as add_message_to_search_index does. Gives
// the same files as write_search_index of all the messages would.
// REQUIRES: the store holds the new messages with their bodies; the
// caller holds the archive lock.
void add_to_search_index(const std::string& dir, std::int32_t first, std::size_t per_page);

// Adds `message`, the newest of the archive (its number one above every
// other), to the index in `dir`, whose pages were cut for `per_page`:
// rewrites only the buckets and word lists its terms fall into, the pages
// its postings fall into (none when it is newer than a term's newest
// page), and its chunk's rows file, each published whole. Reads nothing
// else, of the folder or the store: the dates that order the older
// postings are those the postings carry.
// REQUIRES: the body of `message` can be read (body_of); the caller holds
// the archive lock.
void add_message_to_search_index(const std::string& dir, const message_entry& message,
                                 std::size_t per_page);

#endif
