// The message table: entries by number and the indexes that find_message
// searches.
#include <algorithm>
#include <cassert>
#include <string>

#include "store/removed_messages.h"
#include "store/store.h"
#include "store/store_state.h"

message_store store;

// Assigning a fresh store destroys the old state, so entry pointers and field views handed out
// earlier must not be used afterwards.
void reset_store() { store = message_store{}; }

store_state& store_indexes() {
  if (!store.state) store.state = std::make_unique<store_state>();
  return *store.state;
}

void insert_message(std::int32_t number, message_fields fields, message_body body) {
  store_state& s = store_indexes();
  // The number doubles as the index into messages and buckets, so both must grow by one entry per
  // message, without gaps.
  assert(number == static_cast<std::int32_t>(s.messages.size()));
  // A message removed on request enters without its sender and subject.
  if (!removals.empty() && removals.names(number, fields)) mark_removed(fields);
  // The fields move into the table only after the removal check, so the keys below come from the
  // replaced subject of a removed message.
  s.messages.push_back(message_entry{number, std::move(fields), body});
  // Views of the entry's own fields: the entry never moves.
  const message_fields& f = s.messages.back().fields;
  std::string_view key = date_key(f.date);
  // Buckets stay below 101, so each fits a byte. The set is pushed before the add calls, which are
  // handed s.buckets and this number.
  s.buckets.push_back(bucket_set{static_cast<std::uint8_t>(hash_key(key)),
                                 static_cast<std::uint8_t>(hash_key(f.msgid)),
                                 static_cast<std::uint8_t>(hash_key(f.subject)),
                                 static_cast<std::uint8_t>(hash_key(std::to_string(number)))});
  s.date_keys.add(number, key, s.buckets);
  s.ids.add(number, f.msgid, s.buckets);
  s.subjects.add(number, f.subject, s.buckets);
  s.key_lengths.note(key);
}

void note_message_input(std::int32_t number, std::uint64_t start, std::uint64_t length) {
  // at() throws when the number has no entry, so the message must be inserted first.
  message_entry& message = store_indexes().messages.at(static_cast<std::size_t>(number));
  message.input_start = start;
  message.input_length = length;
}

const message_entry* fetch_message(std::int32_t number) {
  // A lookup in an empty store gives nullptr without creating the state.
  if (!store.state || number < 0) return nullptr;
  const std::deque<message_entry>& messages = store.state->messages;
  if (static_cast<std::size_t>(number) >= messages.size()) return nullptr;
  return &messages[static_cast<std::size_t>(number)];
}
