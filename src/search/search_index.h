// The search index: static files in the folder search_folder ("search") of
// the archive, which the search page's script loads as scripts (so the
// search works from file:// as well as over HTTP).
//
// Every file is one call `cv_part("<name>",[...]);` of JSON-like data with
// one row per line, every text an ASCII string literal (append_script_string):
//  - "p-XXX.js", XXX the bucket of a term (term_bucket, three hex digits):
//    one row ["term","postings"] per term of that bucket, terms ascending
//    bytewise. Postings are the messages holding the term, newest first in
//    the date index's order (date number descending, then number
//    descending), written as "s,n" for the first and then ",ds,dn" for each
//    next one, ds and dn the differences to the one before it (previous
//    minus this), all decimal.
//  - "w-HEX.js", HEX the UTF-8 bytes of the first two characters of terms
//    in hexadecimal: one row "term" per term that begins so, ascending; what
//    a prefix is looked up in.
//  - "m-N.js": one row [number,"subject","name","date"] per message
//    numbered from N*messages_per_chunk on, ascending; what result rows
//    show ("date" is the Date header text).
// The words of a message are those of its subject, its sender's name and
// address, and its body lines as its page shows them, quoted lines left out
// (see words.h for how text is cut into words).
#ifndef CORVANE_SEARCH_SEARCH_INDEX_H
#define CORVANE_SEARCH_SEARCH_INDEX_H

#include <cstdint>
#include <string>
#include <string_view>

constexpr const char* search_folder = "search";
constexpr std::uint32_t term_buckets = 4096;
constexpr std::int32_t messages_per_chunk = 100;

// The bucket of a term: FNV-1a (32 bits) of its UTF-8 bytes modulo
// term_buckets. Example: "" -> 0x811c9dc5 % 4096 = 0x5c5.
std::uint32_t term_bucket(std::string_view term);

// The file name of a term's bucket, e.g. "p-05c" for bucket 0x5c.
std::string bucket_part(std::uint32_t bucket);

// The file name of the word list that `term` falls into: "w-" and the hex
// of the UTF-8 bytes of its first two characters, e.g. "hello" -> "w-6865".
std::string prefix_part(std::string_view term);

// Makes the search folder in `dir` as make_archive_dir makes a directory
// (settings.dirmode, its progress line, its failures).
void make_search_folder(const std::string& dir);

// Writes the whole index of the store into `dir`, and removes every other
// part file from an earlier index there.
// REQUIRES: the store is read, with the bodies of all its messages.
void write_search_index(const std::string& dir);

// Adds the messages numbered from `first` to the last one to the index in
// `dir`: rewrites only the parts their words fall into and their rows'
// files, each published whole. Gives the same files as write_search_index
// of all the messages would.
// REQUIRES: the store holds the older messages' fields and the new
// messages' bodies; the caller holds the archive lock.
void add_to_search_index(const std::string& dir, std::int32_t first);

#endif
