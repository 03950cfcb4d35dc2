/*
 * Stores messages in hash chains and search trees and works out threads from them. A message goes
 * in through both insert_message and insert_sorted_all. After that build_reply_list resolves
 * references through the chains, and build_thread_order combines its links with the date tree, so
 * the two must run in that order. The thread queries read the lists these leave and see nothing of
 * messages added later.
 */
#include "store/literal_store_model.h"

#include <cctype>
#include <cstdint>

#include "dates/clock.h"
#include "dates/date_conversion.h"

namespace literal_model {

// Arithmetic wraps at 32 bits before the remainder is taken. The cast to signed char makes bytes
// above 127 count as negative on platforms where char is unsigned too. Example: "10" gives 49 * 31
// + 48 = 1567, bucket 52.
int hash_key(std::string_view text) {
  std::uint32_t h = 0;
  for (char c : text) h = h * 31 + static_cast<std::uint32_t>(static_cast<signed char>(c));
  return static_cast<int>(h % 101);
}

std::string date_key(std::string_view text) {
  std::string copy(text);
  if (copy == "(no date)") return copy;
  std::size_t colon = copy.rfind(':');
  // The test makes sure two characters follow the colon, so resize only ever shortens. "10:234"
  // has its colon at 2 and is cut to five characters, "10:23"; "10:2" stays whole.
  if (colon != std::string::npos && colon + 2 < copy.size()) copy.resize(colon + 3);
  return copy;
}

namespace {

// strcasecmp over the whole text: folded bytes, then the shorter first.
int compare_ignoring_case(const std::string& a, const std::string& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    int x = std::tolower(static_cast<unsigned char>(a[i]));
    int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Goes down by reference to the owning pointer, so the empty slot it reaches is filled in place.
// Nothing is rebalanced: input that is already sorted makes a chain, and the recursion gets as
// deep as the tree.
void insert_sorted(std::unique_ptr<tree_node>& root, const tree_node& node, tree_kind kind,
                   bool reverse) {
  if (!root) {
    root = std::make_unique<tree_node>();
    root->number = node.number;
    root->name = node.name;
    root->subject = node.subject;
    root->date = node.date;
    root->seconds = node.seconds;
    return;
  }
  bool left = false;
  switch (kind) {
    case by_author:
      // Equal names go left, so the in-order walk lists the later message first.
      left = compare_ignoring_case(node.name, root->name) <= 0;
      break;
    case by_subject:
      left = compare_ignoring_case(node.subject, root->subject) <= 0;
      break;
    case by_date:
      // Forward, equal dates go right and keep their insertion order. Reversed, they go left,
      // which makes the walk the exact mirror of the forward one.
      left = reverse ? root->seconds <= node.seconds : root->seconds > node.seconds;
      break;
  }
  insert_sorted(left ? root->left : root->right, node, kind, reverse);
}

void walk_nodes(const tree_node* node, std::vector<const tree_node*>& out) {
  if (node == nullptr) return;
  walk_nodes(node->left.get(), out);
  out.push_back(node);
  walk_nodes(node->right.get(), out);
}

}  // namespace

store_model::store_model() {
  // Index 0 is a valid record, so an empty chain needs -1.
  for (int& head : heads) head = -1;
}

void store_model::insert_message(std::int32_t number, const message_fields& fields) {
  std::string keys[4] = {date_key(fields.date), fields.msgid, fields.subject,
                         std::to_string(number)};
  for (const std::string& key : keys) {
    int bucket = hash_key(key);
    // Chains link by index because the vector may move its records as it grows. The new record
    // points to the old head, so a search meets later insertions first.
    records.push_back(record{number, fields, heads[bucket]});
    heads[bucket] = static_cast<int>(records.size()) - 1;
  }
}

void store_model::insert_sorted_all(std::int32_t number, const message_fields& fields,
                                    std::string_view subject_key, bool reverse) {
  tree_node node;
  node.number = number;
  node.name = fields.name;
  node.subject = fields.subject;
  node.date = fields.date;
  insert_sorted(author_tree, node, by_author, reverse);
  // Only the subject tree sorts and stores the key; the full subject is put back for the date
  // tree, whose nodes also carry fromdate instead of date.
  node.subject = std::string(subject_key);
  insert_sorted(subject_tree, node, by_subject, reverse);
  node.subject = fields.subject;
  node.date = fields.fromdate;
  node.seconds = date_to_seconds(fields.fromdate);
  // A result of 0 counts as no date and is replaced by the current time before the bounds are
  // updated. For oldest_seconds 0 means not yet set, while newest_seconds simply starts there, so
  // dates below 0 never move it.
  if (node.seconds == 0) node.seconds = now_date_number();
  if (oldest_seconds == 0 || oldest_seconds > node.seconds) oldest_seconds = node.seconds;
  if (newest_seconds < node.seconds) newest_seconds = node.seconds;
  insert_sorted(date_tree, node, by_date, reverse);
}

const message_fields* store_model::fetch_message(std::int32_t number) const {
  for (int r = heads[hash_key(std::to_string(number))]; r != -1; r = records[r].next) {
    // The bucket also holds records filed under other keys and other messages, so the number
    // itself has to match.
    if (records[r].number == number) return &records[r].fields;
  }
  return nullptr;
}

std::int32_t store_model::find_message(std::string_view reference, bool& maybe) const {
  maybe = false;
  std::size_t colons = 0;
  for (char c : reference) colons += c == ':';
  // With exactly two colons the reference is taken for a date: "a:b:cde" is looked up in the
  // bucket of "a:b:cd", although insert_message files an id under its full text.
  int bucket = colons == 2 ? hash_key(date_key(reference)) : hash_key(reference);
  for (int r = heads[bucket]; r != -1; r = records[r].next) {
    if (records[r].fields.msgid == reference) return records[r].number;
  }
  for (int r = heads[bucket]; r != -1; r = records[r].next) {
    // The date key only has to occur somewhere in the reference, which lets a trailing zone or
    // quote pass. An empty key occurs in any reference.
    if (reference.find(date_key(records[r].fields.date)) != std::string_view::npos) {
      return records[r].number;
    }
  }
  for (int r = heads[bucket]; r != -1; r = records[r].next) {
    if (records[r].fields.subject == reference) {
      maybe = true;
      return records[r].number;
    }
  }
  return -1;
}

std::vector<const tree_node*> store_model::walk(const tree_node* root) {
  std::vector<const tree_node*> out;
  walk_nodes(root, out);
  return out;
}

void store_model::build_reply_list() {
  reply_list.clear();
  // Numbers must run from 0 without gaps, since the first one missing ends the loop. Each message
  // adds at most one link as a reply.
  for (std::int32_t n = 0;; ++n) {
    const message_fields* fields = fetch_message(n);
    if (fields == nullptr) break;
    if (fields->inreplyto.empty()) continue;
    bool maybe = false;
    std::int32_t m = find_message(fields->inreplyto, maybe);
    if (m != -1) reply_list.push_back(link{m, n, maybe});
  }
}

void store_model::build_thread_order() {
  thread_order.clear();
  placed_list.clear();
  // Threads follow the date order of their first messages, and each ends with -1. Messages that
  // reply to each other in a circle are all replies, so none of them starts a thread.
  for (const tree_node* node : walk(date_tree.get())) {
    bool reply = false;
    for (const link& r : reply_list) reply = reply || r.frommsgnum == node->number;
    if (reply) continue;
    bool placed = false;
    for (std::int32_t p : placed_list) placed = placed || p == node->number;
    if (placed) continue;
    thread_order.push_back(node->number);
    place_replies(node->number);
    thread_order.push_back(-1);
  }
}

// Places each reply directly before its own replies. With 1 and 3 answering 0, and 2 answering 1,
// the thread reads 0 1 2 3. The recursion ends because a message has one parent at most, so no
// circle can be reached from a thread's start.
void store_model::place_replies(std::int32_t m) {
  for (const link& r : reply_list) {
    if (r.msgnum != m) continue;
    thread_order.push_back(r.frommsgnum);
    placed_list.push_back(r.frommsgnum);
    place_replies(r.frommsgnum);
  }
}

std::int32_t store_model::next_in_thread(std::int32_t n) const {
  // Adding 1 to i instead of subtracting it from the size keeps an empty list from wrapping
  // around. A neighbour of -1 is a separator, so the last message of a thread has no next.
  for (std::size_t i = 0; i + 1 < thread_order.size(); ++i) {
    if (thread_order[i] == n && thread_order[i + 1] != -1) return thread_order[i + 1];
  }
  return -1;
}

std::int32_t store_model::before_in_thread(std::int32_t n) const {
  for (std::size_t i = 0; i + 1 < thread_order.size(); ++i) {
    if (thread_order[i + 1] == n && thread_order[i] != -1) return thread_order[i];
  }
  return -1;
}

// Links come in rising order of the reply's number, as build_reply_list added them.
std::vector<link> store_model::replies_of(std::int32_t n) const {
  std::vector<link> out;
  for (const link& r : reply_list) {
    if (r.msgnum == n) out.push_back(r);
  }
  return out;
}

bool store_model::is_reply(std::int32_t n) const {
  for (const link& r : reply_list) {
    if (r.frommsgnum == n) return true;
  }
  return false;
}

}  // namespace literal_model
