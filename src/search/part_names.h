// The names of the search index's part files (see search_index.h for what
// each holds), made from the terms and numbers they are for.
#ifndef CORVANE_SEARCH_PART_NAMES_H
#define CORVANE_SEARCH_PART_NAMES_H

#include <cstdint>
#include <string>
#include <string_view>

constexpr std::uint32_t term_buckets = 4096;

// Terms beside the words themselves: a word of the sender's name or
// address as "f:word", a word of the subject as "s:word", a message's id
// (as the store keeps it, cut) as "i:id", and the term every message
// holds, which lists messages by date alone. No word holds a colon.
constexpr std::string_view from_field = "f:";
constexpr std::string_view subject_field = "s:";
constexpr std::string_view id_field = "i:";
constexpr std::string_view every_message_term = "d:";

// Ids fall into buckets of their own, numbered after the words' ones, so
// that the buckets a word query loads do not grow with one row a message.
constexpr std::uint32_t all_buckets = 2 * term_buckets;

// The hash of a term: FNV-1a (32 bits) of its UTF-8 bytes.
// Example: "" -> 0x811c9dc5.
std::uint32_t term_hash(std::string_view term);

// The bucket of a term: term_hash modulo term_buckets, plus term_buckets
// for an id term.
// Examples: "" -> 0x811c9dc5 % 4096 = 0x5c5; "i:" -> 4096 + 0xeda.
std::uint32_t term_bucket(std::string_view term);

// The file name of a term's bucket, e.g. "p-05c" for bucket 0x5c and
// "i-05c" for bucket 4096 + 0x5c.
std::string bucket_part(std::uint32_t bucket);

// True for a term a word list holds: every term but ids and
// every_message_term.
bool is_listed_term(std::string_view term);

// The file name of the page of a term that message `head` starts, e.g.
// "t-811c9dc5-3" for "" and message 3.
std::string page_part(std::string_view term, std::int32_t head);

// The file name of the word list that `term` falls into: "w-" and the hex
// of the UTF-8 bytes of its first two characters, e.g. "hello" -> "w-6865",
// those of a field term after its field's two, e.g. "f:ann" -> "w-663a616e".
std::string prefix_part(std::string_view term);

// The file name of the result rows of chunk `chunk` of messages, e.g.
// "m-3" for chunk 3.
std::string chunk_part(std::int32_t chunk);

#endif
