// The message store of a run: the message table, the three sort orders and
// the threading lists.
//
// Rules:
//  - Only the readers (the mailbox reader and the archive reader) add
//    messages, and they add them in ascending number from 0 without gaps.
//    build_threads() runs once after the last message is added. Every later
//    phase only reads the store.
//  - Nothing is removed. Answers are exactly those of the classic design of
//    101 hash buckets with head-inserted chains, unbalanced trees and linked
//    lists (see find_message for the bucket rule); the data structures here
//    are indexed so that a run over n messages costs O(n log n).
//  - Tests call reset_store() in SetUp().
#ifndef CORVANE_STORE_STORE_H
#define CORVANE_STORE_STORE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/body.h"

// Field bounds shared by every holder of a message field.
constexpr std::size_t max_name = 79;
constexpr std::size_t max_email = 79;
constexpr std::size_t max_fromdate = 79;
constexpr std::size_t max_date = 79;
constexpr std::size_t max_msgid = 79;
constexpr std::size_t max_subject = 99;
constexpr std::size_t max_inreplyto = 239;

// The fields of one message as the readers hand them over.
struct message_fields {
  std::string date;       // Date header text, or "(no date)"
  std::string name;       // sender name
  std::string email;      // sender address
  std::string msgid;      // message id, may be empty
  std::string subject;    // subject, or "(no subject)"
  std::string inreplyto;  // reference to the answered message, may be empty
  std::string fromdate;   // separator-line date and zone name, may be empty
  // The date number chosen from the sources datefields names; 0: the
  // message is dated by its separator line as it reads.
  std::int64_t dated = 0;
};

// One message of the table.
struct message_entry {
  std::int32_t number = 0;
  message_fields fields;
  message_body body;  // empty while the body is left in the mailbox file
  // Where the message lies in the mailbox file when its body was left
  // there (length 0: it was not).
  std::uint64_t input_start = 0;
  std::uint64_t input_length = 0;
};

// The number of buckets that hash_key spreads keys over.
constexpr int bucket_count = 101;

// The bucket (0 to 100) of a key: h = h * 31 + c over the bytes taken as
// signed chars, 32-bit wrap-around, unsigned result modulo 101.
// Examples: "" -> 0, "0" -> 48, "Hello" -> 46, "\xff" -> 67.
int hash_key(std::string_view text);

// The text of a date up to two characters after its last colon, so zones
// and trailing quotes drop off: "Sun, 12 Jan 1997 10:23:45 -0500" ->
// "Sun, 12 Jan 1997 10:23:45". A text without a colon, with fewer than two
// characters after its last colon, or "(no date)" comes back whole.
std::string_view date_key(std::string_view text);

// How often `c` occurs in `text`.
std::size_t count_char(std::string_view text, char c);

// Adds message `number` (the next number in sequence) with its fields and
// body to the table.
void insert_message(std::int32_t number, message_fields fields, message_body body);

// Notes that message `number`'s body was left in the mailbox file, in the
// `length` bytes from `start` on.
void note_message_input(std::int32_t number, std::uint64_t start, std::uint64_t length);

// The message with this number, or nullptr when there is none.
const message_entry* fetch_message(std::int32_t number);

// Searches a reference (an id, a date text or a subject; never empty).
// Only messages with one of their four keys (date key, id, subject, number
// in decimal) in the bucket of the reference are visible; that bucket is
// hash_key(date_key(reference)) when the reference holds exactly two colons,
// else hash_key(reference). Pass 1: id equal to the reference; pass 2: the
// date key of the message occurs inside the reference; pass 3: subject equal
// to the reference (sets `maybe`). Within a pass the highest number wins.
// Gives the number found, or -1. `maybe` is set to false first.
// Cost: one lookup each for the id and subject passes; the date pass probes
// at most (reference length) x (distinct date-key lengths) substrings.
std::int32_t find_message(std::string_view reference, bool& maybe);

// The bucket find_message searches for `reference` (see above).
int reference_bucket(std::string_view reference);

// ---- Sort orders -------------------------------------------------------

// One entry of a sort order: the message and the texts the order carries.
// The texts are views of the message's fields in the store (the stripped
// subject key of the subject order is kept by the orders themselves), valid
// until reset_store.
struct sort_node {
  std::int32_t number = 0;
  std::string_view name;
  std::string_view subject;  // for the subject order: the subject without reply prefixes
  std::string_view date;     // for the date order: fromdate; else the Date header text
  std::int64_t seconds = 0;  // date order only: the date number of `date`
};

// Adds message `number` of the store to the three orders, as the readers do
// for every message:
// author order (name, subject, date), subject order (name, `subject_key`,
// date), date order (name, subject, fromdate). `subject_key` is the subject
// without its reply prefixes (strip_reply_prefix). An unreadable fromdate
// sorts as the run's now. Updates oldest/newest seconds.
// REQUIRES: message `number` is in the store (the orders keep views of its
// fields).
void insert_sorted_all(std::int32_t number, std::string_view subject_key);

// The orders, computed on first use after the last insertion:
//  author: names ascending, case ignored, equal names later number first;
//  subject: the same by subject;
//  date: oldest first, equal seconds lower number first; with `reverse`,
//        exactly the reverse of that list.
const std::vector<const sort_node*>& author_order();
const std::vector<const sort_node*>& subject_order();
const std::vector<const sort_node*>& date_order(bool reverse);

// ---- Threading ---------------------------------------------------------

// One entry of the reply list: message `frommsgnum` answers `msgnum`.
struct reply_link {
  std::int32_t msgnum = -1;
  std::int32_t frommsgnum = -1;
  bool maybereply = false;  // found by subject only
};

// Builds the reply list over all messages (ascending answering number) and
// the thread order (threads in date order, newest first with `reverse`,
// each start followed by its
// replies depth first, then a separator -1). Self-replies and rings are in
// the reply list but in no thread. With `workers` above 1, that many
// threads look up the messages answered, each for a stretch of the
// messages; the lists are the same.
void build_threads(bool reverse, unsigned workers = 1);

// The reply list, ascending by frommsgnum.
const std::vector<reply_link>& reply_list();

// Replies of message n, in reply-list order (ascending frommsgnum).
std::span<const reply_link> replies_of(std::int32_t n);

// The thread order: message numbers, -1 between threads (and after the last).
const std::vector<std::int32_t>& thread_order();

// The message after n in its thread, or -1 when n is last in its thread or
// in no thread.
std::int32_t next_in_thread(std::int32_t n);

// The message before n in its thread, or -1 when n starts a thread or is in
// no thread.
std::int32_t before_in_thread(std::int32_t n);

// True when message n answers some message (it has a reply-list entry).
bool is_reply(std::int32_t n);

// ---- Messages as sent ----------------------------------------------------

// A message as the mailbox held it, kept while settings.raw is on: the
// text the saved message file and the thread mailbox are made of.
struct raw_message {
  std::string_view separator;  // its "From " line with its line end
  std::string_view text;       // header block and body, "From " quoting undone
  // The text was not kept (it is empty): it is read again from the
  // mailbox file, which holds the message where its entry says.
  bool in_mailbox = false;
};

// Keeps message `number`'s separator line and text, copied into the
// store's arena. The mailbox reader calls it for every message it adds
// while settings.raw is on; for a message whose body it left in the
// mailbox file it keeps the separator line only, `in_mailbox` set.
void keep_raw_message(std::int32_t number, std::string_view separator, std::string_view text,
                      bool in_mailbox = false);

// Message n as kept by keep_raw_message, or nullptr when none was kept
// (the messages an update run reads back from the pages).
const raw_message* fetch_raw_message(std::int32_t number);

// ---- Reply link values ---------------------------------------------------

// What a reply to a message names where its fields do not hold it whole:
// the id of its Message-Id header in any letter case and not cut, and its
// subject not cut. Empty where the field holds it.
struct reply_values {
  std::string_view msgid;
  std::string_view subject;
};

// Keeps message `number`'s reply values, copied into the store's arena.
// The mailbox reader calls it while settings.replyto is set, for the
// messages whose values differ from their fields.
void keep_reply_values(std::int32_t number, std::string_view msgid, std::string_view subject);

// Message n's reply values, or nullptr when none were kept.
const reply_values* fetch_reply_values(std::int32_t number);

// ---- Process-wide state -------------------------------------------------

struct store_state;  // the indexes, defined in the store's own sources

struct message_store {
  std::int32_t last_message_number = -1;
  std::int64_t oldest_seconds = 0;  // 0: none yet
  std::int64_t newest_seconds = 0;
  body_arena bodies;                // text of every body
  std::unique_ptr<store_state> state;
};

extern message_store store;

// Empties the store and puts last_message_number back to -1.
void reset_store();

#endif
