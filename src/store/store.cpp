/*
 * Answers the store's calls as if no message existed: insertions discard their arguments, lookups
 * give nullptr or -1, and the list getters return empty lists. Only reset_store touches `store`,
 * so no answer depends on earlier calls.
 */
#include "store/store.h"

message_store store;

// Empty but complete, since the unique_ptr in message_store can delete only a defined type.
struct store_state {};

void reset_store() { store = message_store{}; }
int hash_key(std::string_view) { return 0; }
std::string_view date_key(std::string_view text) { return text; }
std::size_t count_char(std::string_view, char) { return 0; }
void insert_message(std::int32_t, message_fields, message_body) {}
const message_entry* fetch_message(std::int32_t) { return nullptr; }
std::int32_t find_message(std::string_view, bool& maybe) {
  maybe = false;
  return -1;
}
void insert_sorted_all(std::int32_t, const message_fields&, std::string_view) {}
const std::vector<const sort_node*>& author_order() {
  // Static, so the returned reference outlives the call; subject_order and date_order hand out
  // this same vector.
  static std::vector<const sort_node*> none;
  return none;
}
const std::vector<const sort_node*>& subject_order() { return author_order(); }
const std::vector<const sort_node*>& date_order() { return author_order(); }
void build_threads() {}
const std::vector<reply_link>& reply_list() {
  static std::vector<reply_link> none;
  return none;
}
std::span<const reply_link> replies_of(std::int32_t) { return {}; }
const std::vector<std::int32_t>& thread_order() {
  static std::vector<std::int32_t> none;
  return none;
}
std::int32_t next_in_thread(std::int32_t) { return -1; }
std::int32_t before_in_thread(std::int32_t) { return -1; }
bool is_reply(std::int32_t) { return false; }
