// The indexes behind the store's interface (store.h). Only the store's own
// sources include this header.
#ifndef CORVANE_STORE_STORE_STATE_H
#define CORVANE_STORE_STORE_STATE_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "store/date_key_lengths.h"
#include "store/store.h"
#include "store/text_index.h"
#include "store/text_postings.h"

struct sort_orders {
  // Nodes in insertion order; a deque so that pointers to them stay valid.
  std::deque<sort_node> author_nodes;
  std::deque<sort_node> subject_nodes;
  std::deque<sort_node> date_nodes;
  // The subject keys the subject nodes view; a deque, so they never move.
  std::deque<std::string> subject_keys;

  // The orders, each valid until the next insertion.
  std::vector<const sort_node*> author;
  std::vector<const sort_node*> subject;
  std::vector<const sort_node*> date;
  bool author_valid = false;
  bool subject_valid = false;
  bool date_valid = false;
  bool date_reverse = false;  // the reverse setting `date` was built with
};

struct thread_lists {
  std::vector<reply_link> replies;            // ascending frommsgnum
  std::vector<reply_link> replies_by_target;  // stably grouped by msgnum
  // By msgnum: where its group starts in replies_by_target; one extra entry
  // ends the last group.
  std::vector<std::uint32_t> target_begin;
  std::vector<std::uint8_t> replying;  // by message: 1 when it has a reply-list entry
  std::vector<std::int32_t> order;     // thread order, -1 after each thread
  std::vector<std::int32_t> position;  // by message: index in `order`, or -1
};

struct store_state {
  std::deque<message_entry> messages;  // by number; a deque keeps entries in place
  std::vector<bucket_set> buckets;     // by number
  text_postings ids;
  text_postings subjects;
  text_postings date_keys;
  date_key_lengths key_lengths;

  sort_orders orders;
  thread_lists threads;
  std::vector<raw_message> raw;  // by number, as far as any was kept
  std::unordered_map<std::int32_t, reply_values> reply;  // the few messages that have any
};

// The store's indexes, made on first use.
store_state& store_indexes();

#endif
